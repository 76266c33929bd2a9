#pragma once
// BMP through the BMP stage's own reader, its rows handed over as it decodes
// them, and its alpha channel, where the file has one, laid over a
// background as PNG's is.

#include <cstdint>
#include <string>

#include "bmp/decoder/bmp_decoder.h"
#include "pictures/decoders/picture_rows.h"

// The square's rows of the BMP file given to rows. A 16- or 32-bit file
// whose colour masks include an alpha mask is transparent where its alpha
// says so, unless every pixel's alpha is 0: many writers declare the mask
// and leave the channel unused, and such a picture is shown opaque (a
// picture fully transparent would show nothing at all). Finding that out
// takes a first pass over the pixels, a row held at a time, for files with
// an alpha mask only. False with the reason in *error.
bool DecodeBmpPicture(const BmpSource& file, std::uint64_t max_pixels, std::uint8_t background,
                      const PictureRows& rows, std::string* error);
