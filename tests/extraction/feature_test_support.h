#pragma once
// Helpers of the feature tests: in-memory pictures.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bmp/bmp.h"
#include "extraction/data_set.h"

namespace feature_test {

using PixelAt = std::function<RGBApixel(int x, int y)>;

inline RGBApixel Gray(int level) {
  const auto v = static_cast<std::uint8_t>(level);
  return RGBApixel{v, v, v, 0};
}

inline BMP MakePicture(int width, int height, const PixelAt& pixel) {
  BMP picture;
  picture.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, pixel(x, y));
  }
  return picture;
}

struct NamedPattern {
  const char* name;
  PixelAt pixel;
};

// Index of the first element whose bits differ (0 for vectors of different
// lengths), or -1.
long FirstDifference(const std::vector<float>& a, const std::vector<float>& b);

// Pictures that reach every bin, the borders, the mirror and both zero cases.
std::vector<NamedPattern> Patterns();

}  // namespace feature_test
