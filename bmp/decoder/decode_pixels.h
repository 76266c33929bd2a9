#pragma once
// Decodes the pixel data that the headers describe, handing over the rows of
// a window of the picture one at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "bmp/decoder/bmp_layout.h"

// Columns [left, left + width) of rows [top, top + height), rows counted
// from the top: at least 1 x 1 and within the picture.
struct PixelWindow {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// Row y (from the top) of the window: its width pixels from the window's left
// column on, valid during the call. Each row of the window once, in the
// order the file stores them.
using WindowRow = std::function<void(std::int64_t y, const RGBApixel* pixels)>;

// The file whose pixel data is decoded: held whole in memory, or read by
// offset from an open descriptor.
struct PixelSource {
  const std::uint8_t* data = nullptr;  // the whole file, when fd < 0
  std::uint64_t size = 0;              // of the whole file
  int fd = -1;
};

// Empty when done, else why the file is refused, whatever the window. Reads
// nothing outside the file; from a descriptor, only the window's bytes.
std::string DecodeUncompressed(const PixelSource& file, const Layout& layout, PixelWindow window,
                               const WindowRow& row);

// The stream from the data offset to the end of a file held in memory.
std::string DecodeRunLength(const std::uint8_t* data, std::size_t size, const Layout& layout,
                            PixelWindow window, const WindowRow& row);
