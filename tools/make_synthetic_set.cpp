// Writes a labelled set of synthetic 28 x 28 pictures for measuring whole
// runs: a bright stroke on a flat dark background, its angle set by the
// class, its place, length and width varied per picture. The flat background
// leaves most cells without gradients, as in pictures of handwriting.
//
//   make_synthetic_set FOLDER COUNT [CLASSES]
//
// FOLDER/list.txt names FOLDER/images/NNNNN.bmp. The same arguments always
// give the same files.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bmp/bmp_writer.h"
#include "tools/xorshift_random.h"

namespace {

constexpr int kSide = 28;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_synthetic_set FOLDER COUNT [CLASSES]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  const long classes = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 10;
  if (count < 1 || classes < 1 || classes > 1000) {
    std::cerr << "COUNT and CLASSES must be positive\n";
    return 2;
  }
  std::filesystem::create_directories(folder + "/images");
  std::ofstream list(folder + "/list.txt");
  XorshiftRandom random(42);
  const double pi = std::acos(-1.0);
  for (long i = 0; i < count; ++i) {
    const long label = i % classes;
    const double angle = pi * static_cast<double>(label) / static_cast<double>(classes) +
                         0.1 * (random.Uniform() - 0.5);
    const double cx = 14 + 4 * (random.Uniform() - 0.5);
    const double cy = 14 + 4 * (random.Uniform() - 0.5);
    const double half_length = 6 + 5 * random.Uniform();
    const double half_width = 1 + 1.5 * random.Uniform();
    const double dx = std::cos(angle);
    const double dy = std::sin(angle);
    char name[32];
    std::snprintf(name, sizeof name, "images/%05ld.bmp", i);
    const bool written = Write24BitBmp(folder + "/" + name, kSide, kSide, [&](int x, int y) {
      const double along = (x - cx) * dx + (y - cy) * dy;
      const double across = -(x - cx) * dy + (y - cy) * dx;
      const bool on = std::fabs(along) <= half_length && std::fabs(across) <= half_width;
      const std::uint8_t grey = on ? 230 : 20;
      return RGBApixel{grey, grey, grey, 0};
    });
    if (!written) {
      std::cerr << "cannot write " << folder << "/" << name << "\n";
      return 1;
    }
    list << name << ' ' << label << '\n';
  }
  return list.flush() ? 0 : 1;
}
