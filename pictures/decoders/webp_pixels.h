#pragma once
// WebP through libwebp: a still picture (animations are refused), its alpha
// laid over a background.

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/decoders/picture_rows.h"

// Its square's rows given to rows as stored, with the orientation of its
// EXIF chunk (1 without one); only the square is kept from the decoder.
// False with the reason in *error.
bool DecodeWebp(const std::vector<std::uint8_t>& bytes, std::uint8_t background,
                const PictureRows& rows, std::string* error);
