#pragma once
// Reads and checks the headers of a BMP file held in memory.

#include <cstddef>
#include <cstdint>
#include <string>

#include "bmp/decoder/bmp_layout.h"

// Empty when the headers describe a picture this reader can decode, with
// layout filled in; else why the file is refused (no prefix, no full stop).
// Reads nothing outside [data, data + size). Pictures of more than
// max_pixels pixels are refused.
std::string ReadHeaders(const std::uint8_t* data, std::size_t size, std::uint64_t max_pixels,
                        Layout* layout);
