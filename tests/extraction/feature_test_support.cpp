/*
 * Compares feature vectors bit for bit and supplies deterministic pixel functions for test
 * pictures. Each function depends on x and y alone, so a pattern can be rendered at any size and
 * comes out the same on every run.
 */
#include "feature_test_support.h"

#include <cstring>
#include <random>

namespace feature_test {

long FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Bits are compared, not values: 0.0f and -0.0f count as different, while two NaNs with the
    // same bits count as equal; == would answer both the other way round.
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<long>(i);
  }
  return -1;
}

std::vector<NamedPattern> Patterns() {
  auto noise = [](unsigned seed) {
    return [seed](int x, int y) {
      // A fresh generator per pixel keeps a pixel's colour independent of the order in which the
      // picture is filled. The braced list below fixes the order of the three draws.
      std::minstd_rand random(seed * 1000003u + static_cast<unsigned>(x) * 131u +
                              static_cast<unsigned>(y));
      random.discard(3);
      return RGBApixel{static_cast<std::uint8_t>(random() & 255),
                       static_cast<std::uint8_t>(random() & 255),
                       static_cast<std::uint8_t>(random() & 255), 0};
    };
  };
  // Gray keeps the low 8 bits of a level, so 8 * x rises up to 248 at x = 31 and starts again at 0
  // for x = 32.
  return {
      {"uniform", [](int, int) { return Gray(117); }},
      {"black", [](int, int) { return Gray(0); }},
      {"ramp_x", [](int x, int) { return Gray(8 * x); }},
      {"ramp_y", [](int, int y) { return Gray(7 * y); }},
      {"ramp_diagonal", [](int x, int y) { return Gray(4 * x + 3 * y); }},
      {"checkerboard", [](int x, int y) { return Gray((x + y) % 2 ? 255 : 0); }},
      {"big_checks", [](int x, int y) { return Gray((x / 3 + y / 3) % 2 ? 200 : 30); }},
      {"single_bright", [](int x, int y) { return Gray(x == 9 && y == 14 ? 255 : 0); }},
      {"disc",
       [](int x, int y) {
         return Gray((x - 14) * (x - 14) + (y - 12) * (y - 12) < 60 ? 220 : 20);
       }},
      {"colour_bands",
       [](int x, int y) {
         return RGBApixel{static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 5),
                          static_cast<std::uint8_t>((x * y) % 256), 77};
       }},
      {"noise_1", noise(1)},
      {"noise_2", noise(2)},
      {"noise_3", noise(3)},
  };
}

}  // namespace feature_test
