// Writes a small labelled data set of synthetic 32 x 32 pictures, so that the
// whole train / predict / evaluate cycle can run without downloading data.
//
//   make_demo_set FOLDER [IMAGES_PER_CLASS_TRAIN] [IMAGES_PER_CLASS_TEST]
//
// Four classes, each a pattern with random phase, contrast and noise:
//   1 horizontal stripes, 2 vertical stripes, 3 diagonal stripes, 4 rings.
// FOLDER/train.txt and FOLDER/test.txt list the pictures, which land in
// FOLDER/images/. The same arguments always give the same files.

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

constexpr int kSide = 32;
constexpr int kClasses = 4;

// Gives a sine wave between -1 and 1; period is the distance in pixels from one crest to the next,
// measured across the stripes or rings.
double Pattern(int label, double x, double y, double period, double phase) {
  const double two_pi = 2.0 * M_PI;
  switch (label) {
    case 1:
      return std::sin(two_pi * y / period + phase);
    case 2:
      return std::sin(two_pi * x / period + phase);
    case 3:
      // x + y grows by the square root of 2 per pixel travelled straight across the stripes, so
      // the divisor carries the same factor. A period of 5 then repeats after 5 pixels across, or
      // about 7.07 along a row.
      return std::sin(two_pi * (x + y) / (period * std::sqrt(2.0)) + phase);
    default: {
      const double dx = x - kSide / 2.0, dy = y - kSide / 2.0;
      return std::sin(two_pi * std::sqrt(dx * dx + dy * dy) / period + phase);
    }
  }
}

// Clamping comes before the cast because converting a double outside the byte's range is
// undefined. The fraction is dropped, so 127.9 gives 127.
std::uint8_t ToByte(double v) {
  if (v < 0) return 0;
  if (v > 255) return 255;
  return static_cast<std::uint8_t>(v);
}

bool WriteSet(const std::filesystem::path& folder, const std::string& name, int per_class,
              XorshiftRandom& random) {
  std::ofstream list(folder / (name + ".txt"));
  for (int i = 0; i < per_class; ++i) {
    for (int label = 1; label <= kClasses; ++label) {
      // Separate statements fix the order of the draws, and with it the files a seed gives. If
      // Uniform() stays within 0 to 1, base, contrast and noise can add up to 180 + 60 + 120 = 360
      // or fall to 70 - 60 - 120 = -110, which is why ToByte clamps.
      const double period = 5.0 + 6.0 * random.Uniform();
      const double phase = 2.0 * M_PI * random.Uniform();
      const double contrast = 15.0 + 45.0 * random.Uniform();
      const double base = 70.0 + 110.0 * random.Uniform();
      const double noise = 40.0 + 80.0 * random.Uniform();
      const std::string file =
          "images/" + name + "_" + std::to_string(i) + "_" + std::to_string(label) + ".bmp";
      const bool ok = Write24BitBmp((folder / file).string(), kSide, kSide, [&](int x, int y) {
        // The noise takes a fresh draw for each call, so the picture also depends on the order in
        // which Write24BitBmp asks for pixels.
        const double v = base + contrast * Pattern(label, x, y, period, phase) +
                         noise * (random.Uniform() - 0.5) * 2.0;
        const std::uint8_t g = ToByte(v);
        return RGBApixel{g, g, g, 0};
      });
      if (!ok) {
        std::cerr << "Cannot write " << (folder / file).string() << std::endl;
        return false;
      }
      list << file << ' ' << label << '\n';
    }
  }
  list.close();
  if (!list) {
    std::cerr << "Cannot write " << (folder / (name + ".txt")).string() << std::endl;
    return false;
  }
  return true;
}

int Count(const char* text, int fallback) {
  if (text == nullptr) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Text such as 12x stops at the x, so *end is not the terminator. A number too big for long
  // comes back as its limit and fails the range test. The upper bound also keeps kClasses * count,
  // at most 400000, within int.
  if (*end != '\0' || value < 1 || value > 100000) return -1;
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: make_demo_set FOLDER [IMAGES_PER_CLASS_TRAIN] [IMAGES_PER_CLASS_TEST]"
              << std::endl;
    return 2;
  }
  const int train = Count(argc > 2 ? argv[2] : nullptr, 100);
  const int test = Count(argc > 3 ? argv[3] : nullptr, 50);
  if (train < 0 || test < 0) {
    std::cerr << "The image counts must be whole numbers from 1 to 100000." << std::endl;
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(folder / "images", error);
  if (error) {
    std::cerr << "Cannot create " << (folder / "images").string() << ": " << error.message()
              << std::endl;
    return 1;
  }
  XorshiftRandom random(2013);
  // Both sets draw from one generator, train first, so changing the training count changes the
  // test pictures as well.
  if (!WriteSet(folder, "train", train, random) || !WriteSet(folder, "test", test, random)) {
    return 1;
  }
  std::cout << "Wrote " << kClasses * train << " training and " << kClasses * test
            << " test pictures to " << folder.string() << std::endl;
  return 0;
}
