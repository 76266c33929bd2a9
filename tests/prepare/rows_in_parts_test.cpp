// Pictures decoded without holding them whole: an interlaced PNG given to
// the shrink pass by pass must give the very bytes of the same picture
// read the plain way.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/square/square_picture.h"
#include "tools/encoders/encoders.h"

namespace {

std::vector<std::uint8_t> NoiseBytes(std::size_t count, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 23);
  }
  return bytes;
}

std::vector<std::uint8_t> Square(const std::string& file, int side) {
  const SquarePicture picture = MakeSquarePicture({file.begin(), file.end()}, side);
  EXPECT_EQ(picture.failure, PictureFailure::kNone) << picture.reason;
  return picture.pixels;
}

TEST(InterlacedPng, GivesTheSquareOfTheSamePictureInOrder) {
  struct Case {
    const char* name;
    int colour_type, bit_depth, width, height, side;
  };
  const Case cases[] = {
      {"colour, odd sides", 2, 8, 37, 23, 16},
      {"colour, tall", 2, 8, 23, 37, 7},
      {"colour and alpha", 6, 8, 41, 30, 9},
      {"grey", 0, 8, 29, 31, 5},
      {"grey of two bits", 0, 2, 33, 17, 12},
      {"grey and alpha", 4, 8, 19, 26, 8},
      {"palette of four bits", 3, 4, 27, 35, 10},
      {"16-bit colour and alpha", 6, 16, 21, 18, 6},
      {"16-bit grey", 0, 16, 17, 25, 16},
      {"smaller than the side", 2, 8, 5, 3, 16},
      {"one pixel", 6, 8, 1, 1, 4},
      {"narrower than a pass", 2, 8, 3, 13, 3},
  };
  for (const Case& c : cases) {
    PngLayout layout;
    layout.width = c.width;
    layout.height = c.height;
    layout.colour_type = c.colour_type;
    layout.bit_depth = c.bit_depth;
    const int channels = c.colour_type == 2   ? 3
                         : c.colour_type == 4 ? 2
                         : c.colour_type == 6 ? 4
                                              : 1;
    const std::size_t row = (static_cast<std::size_t>(c.width) * channels * c.bit_depth + 7) / 8;
    std::vector<std::uint8_t> samples = NoiseBytes(row * c.height, 7);
    if (c.colour_type == 3) layout.palette = NoiseBytes(3 << c.bit_depth, 11);
    if (c.colour_type == 4 || c.colour_type == 6) {
      // Some pixels fully transparent, some opaque, so the background shows.
      for (std::size_t i = 0; i + 1 < samples.size(); i += 5) samples[i] = i % 2 ? 0 : 255;
    }
    const std::string in_order = EncodePngSamples(layout, samples);
    layout.interlaced = true;
    const std::string interlaced = EncodePngSamples(layout, samples);
    ASSERT_FALSE(in_order.empty()) << c.name;
    ASSERT_FALSE(interlaced.empty()) << c.name;
    ASSERT_NE(in_order, interlaced) << c.name;
    const std::vector<std::uint8_t> expected = Square(in_order, c.side);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.side) * c.side * 3) << c.name;
    EXPECT_EQ(Square(interlaced, c.side), expected) << c.name;
  }
}

}  // namespace
