#pragma once
// Decodes the pixel data that the headers describe, keeping only a top-left
// part of the picture.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp/decoder/bmp_layout.h"

// The top-left width x height pixels of the picture, at least 1 x 1 and at
// most the whole picture.
struct KeptPart {
  std::int64_t width;
  std::int64_t height;
};

// Fill pixels (the kept part, row-major from the top row) from the data
// after the headers; empty when done, else why the file is refused, whatever
// part is kept. Read nothing outside [data, data + size).
std::string DecodeUncompressed(const std::uint8_t* data, std::size_t size, const Layout& layout,
                               KeptPart kept, std::vector<RGBApixel>* pixels);
std::string DecodeRunLength(const std::uint8_t* data, std::size_t size, const Layout& layout,
                            KeptPart kept, std::vector<RGBApixel>* pixels);
