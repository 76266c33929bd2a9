#include "bmp/bmp.h"

#include <algorithm>
#include <iostream>

namespace {
constexpr int kMaxSide = 65535;
constexpr long long kMaxPixels = 1LL << 26;
}  // namespace

BMP::BMP() : pixels_(1) {}

bool BMP::SetSize(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
      static_cast<long long>(width) * height > kMaxPixels) {
    return false;
  }
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), RGBApixel{});
  width_ = width;
  height_ = height;
  return true;
}

bool BMP::SetPixel(int x, int y, RGBApixel pixel) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = pixel;
  return true;
}

RGBApixel BMP::GetClampedPixel(int x, int y) const {
  std::cout << "EasyBMP Warning: Attempted to access non-existent pixel;" << std::endl
            << "                 Truncating request to fit in the range [0," << width_ - 1
            << "] x [0," << height_ - 1 << "]." << std::endl;
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

// Placeholder until the decoder lands: every file is refused.
bool BMP::ReadFromFile(const char* path) {
  std::cout << "EasyBMP Error: Cannot open file " << path << " for input." << std::endl;
  *this = BMP();
  return false;
}
