#pragma once
// JPEG through TurboJPEG: decoded at 1/2, 1/4 or 1/8 scale when the picture
// is large enough (the decoder then averages whole blocks itself, for a
// fraction of the work), CMYK and YCCK brought to colour, and turned upright
// by the EXIF orientation. Nothing is printed; a file cut short is refused
// rather than decoded with its missing part grey.

#include <cstdint>
#include <string>
#include <vector>

// Rows of blue, green, red (width * 3 bytes each), upright. The scale is the
// smallest that still leaves the shorter side at least min_side (or 1/1).
// orientation is the EXIF value (1...8). False with the reason in *error.
bool DecodeJpeg(const std::vector<std::uint8_t>& bytes, int min_side, int orientation, int* width,
                int* height, std::vector<std::uint8_t>* bgr, std::string* error);

// The picture turned as the EXIF orientation says: rows of 3-byte pixels.
// Orientations 5 to 8 swap the sides.
void TurnUpright(int orientation, int* width, int* height, std::vector<std::uint8_t>* bgr);
