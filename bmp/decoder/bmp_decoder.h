#pragma once
// Decodes the bytes of a whole BMP file held in memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp/bmp.h"

struct DecodedBmp {
  int width = 0;  // the picture's sides as the file gives them
  int height = 0;
  int kept_width = 0;  // the decoded part: the top-left kept_width x kept_height
  int kept_height = 0;
  std::vector<RGBApixel> pixels;  // the kept part, row-major from the top row
  std::string error;              // empty on success, else why the file was refused
};

constexpr std::uint64_t kMaxBmpPixels = std::uint64_t{1} << 26;

// Never reads outside [data, data + size). On success error is empty, both
// sides lie in 1..65535, width * height is at most max_pixels and pixels
// holds the whole picture; on failure error says what is wrong (no prefix, no
// full stop) and pixels is empty. A smaller max_pixels keeps fuzzing fast.
DecodedBmp DecodeBmp(const std::uint8_t* data, std::size_t size,
                     std::uint64_t max_pixels = kMaxBmpPixels);

// The same checks and refusals as DecodeBmp, but only the top-left part of
// min(columns, width) x min(rows, height) pixels (at least 1 x 1) is kept:
// memory and work follow that part and the file's bytes, not the sides the
// file claims.
DecodedBmp DecodeBmpTopLeft(const std::uint8_t* data, std::size_t size, int columns, int rows,
                            std::uint64_t max_pixels = kMaxBmpPixels);
