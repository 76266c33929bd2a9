#pragma once
// Decodes the bytes of a whole BMP file held in memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp/bmp.h"

struct DecodedBmp {
  int width = 0;
  int height = 0;
  std::vector<RGBApixel> pixels;  // row-major from the top row, width * height
  std::string error;              // empty on success, else why the file was refused
};

constexpr std::uint64_t kMaxBmpPixels = std::uint64_t{1} << 26;

// Never reads outside [data, data + size). On success error is empty, both
// sides lie in 1..65535, width * height is at most max_pixels and pixels
// holds that many pixels; on failure error says what is wrong (no prefix, no
// full stop) and pixels is empty. A smaller max_pixels keeps fuzzing fast.
DecodedBmp DecodeBmp(const std::uint8_t* data, std::size_t size,
                     std::uint64_t max_pixels = kMaxBmpPixels);
