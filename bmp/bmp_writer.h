#pragma once
// Writes plain 24-bit bottom-up BMP files: the pictures of the tools that make
// data sets, of the benchmarks and of the tests. pixel(x, y) gives the colour
// at column x, row y counted from the top as displayed.

#include <cstdint>
#include <functional>
#include <string>

#include "bmp/bmp.h"

using PixelSource = std::function<RGBApixel(int x, int y)>;

// The whole file's bytes.
std::string Make24BitBmp(int width, int height, const PixelSource& pixel);

// Writes the file at path; false when it could not be written completely.
bool Write24BitBmp(const std::string& path, int width, int height, const PixelSource& pixel);
