#pragma once
// Decodes a BMP file: held whole in memory, or read by offset from an open
// file with only its headers held.

#include <cstddef>
#include <cstdint>
#include <functional>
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

// A BMP file to decode a row at a time: its first bytes held (at least
// BmpHeadBytes of them, or all of them), the rest read from fd by offset as
// needed. With fd < 0, data holds the whole file.
struct BmpSource {
  const std::uint8_t* data = nullptr;
  std::size_t held = 0;    // bytes at data
  std::uint64_t size = 0;  // of the whole file
  int fd = -1;             // read with pread; the file offset is left alone
};

// How many of a file's first bytes (of which first holds count, at least the
// first 14 when the file has them) a BmpSource must hold: its headers and
// palette, which end where its pixel data begins.
std::uint64_t BmpHeadBytes(const std::uint8_t* first, std::size_t count, std::uint64_t file_size);

// A window of the picture as it is shown, rows from the top.
struct BmpWindow {
  int left = 0;
  int top = 0;
  int width = 1;
  int height = 1;
};

struct BmpRows {
  // Called once the headers are read, with the picture's sides: the window
  // to decode (at least 1 x 1, within the picture).
  std::function<BmpWindow(int width, int height)> start;
  // Row y of the picture within the window: the window's pixels of it, from
  // its left column on, valid during the call. Each once, in file order.
  std::function<void(int y, const RGBApixel* pixels)> row;
};

// The same checks and refusals as DecodeBmp, with only a row of the window
// held at a time (a run-length file is read whole first). Rows handed over
// before a refusal are to be discarded. Empty on success.
std::string DecodeBmpRows(const BmpSource& file, std::uint64_t max_pixels, const BmpRows& rows);
