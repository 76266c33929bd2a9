#pragma once
// WebP through libwebp: a still picture (animations are refused), its alpha
// laid over a background.

#include <cstdint>
#include <string>
#include <vector>

// Rows of blue, green, red (width * 3 bytes each) as stored, and the
// orientation of its EXIF chunk (1 without one). False with the reason in
// *error.
bool DecodeWebp(const std::vector<std::uint8_t>& bytes, std::uint8_t background, int* width,
                int* height, int* orientation, std::vector<std::uint8_t>* bgr, std::string* error);
