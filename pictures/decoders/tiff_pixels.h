#pragma once
// TIFF through libtiff's RGBA interface, which reads every photometric
// interpretation (grey, palette, RGB, CMYK, YCbCr, ...), bit depth and alpha
// kind. Its messages are kept with
// the picture, never printed, and its allocations are bounded.

#include <cstdint>
#include <string>
#include <vector>

// The first directory as rows of blue, green, red (width * 3 bytes each) as
// stored, transparency laid over the background, and its Orientation tag (1
// without one). False with the reason in *error.
bool DecodeTiff(const std::vector<std::uint8_t>& bytes, std::uint64_t max_pixels,
                std::uint8_t background, int* width, int* height, int* orientation,
                std::vector<std::uint8_t>* bgr, std::string* error);
