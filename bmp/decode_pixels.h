#pragma once
// Decodes the pixel data that the headers describe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp/bmp_layout.h"

// Fill pixels (row-major from the top row, width * height) from the data
// after the headers; empty when done, else why the file is refused. Read
// nothing outside [data, data + size).
std::string DecodeUncompressed(const std::uint8_t* data, std::size_t size, const Layout& layout,
                               std::vector<RGBApixel>* pixels);
std::string DecodeRunLength(const std::uint8_t* data, std::size_t size, const Layout& layout,
                            std::vector<RGBApixel>* pixels);
