#pragma once
// Picture files made in memory for the tests, in every kind prepare reads.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Colour of the pixel at column x, row y (from the top): red, green, blue,
// alpha.
struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};
using PixelAt = std::function<Rgba(int x, int y)>;

// ".png", ".jpg", ".gif", ".tif", ".webp", ".bmp": the file's bytes (empty
// for another extension). PNG and WebP (lossless) have alpha when a pixel is
// not opaque; JPEG is lossy (quality 95); GIF has a palette of the colours
// met (at most 256), fully transparent pixels becoming its transparent
// colour; BMP and TIFF drop alpha. orientation (1...8) is declared as the
// kind declares it (EXIF for JPEG, PNG and WebP, the Orientation tag for
// TIFF), the pixels stored as given.
std::string PictureBytes(const std::string& extension, int width, int height, const PixelAt& pixel,
                         int orientation = 1);

// A 16-bit grey PNG whose samples are value * 257 (so 8-bit value).
std::string Grey16PngBytes(int width, int height,
                           const std::function<std::uint8_t(int, int)>& value);

// Writes bytes to path, making its folders; false when it could not.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// The BMP pixels written by prepare at path: (blue, green, red) rows from
// the top; empty when the file is not a 24-bit BMP of side x side.
std::vector<std::uint8_t> ReadSquareBmp(const std::string& path, int side);
