// Every kind that declares an orientation shows its picture upright: the
// stored pixels of each orientation, decoded, land where the orientation
// puts them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/orientation/exif_orientation.h"
#include "pictures/orientation/orientation.h"
#include "pictures/square/square_picture.h"
#include "tests/prepare/test_pictures.h"

namespace {

// A stored picture of 3 x 2 blocks a b c / d e f, and how each orientation
// shows it (rows from the top): every block's place.
struct Shown {
  int orientation;
  int width, height;  // in blocks
  const char* blocks;
};
constexpr Shown kShown[] = {{1, 3, 2, "abcdef"}, {2, 3, 2, "cbafed"}, {3, 3, 2, "fedcba"},
                            {4, 3, 2, "defabc"}, {5, 2, 3, "adbecf"}, {6, 2, 3, "daebfc"},
                            {7, 2, 3, "fcebda"}, {8, 2, 3, "cfbead"}};

std::uint8_t GreyOf(char block) {
  return static_cast<std::uint8_t>(20 + 40 * (block - 'a'));
}

TEST(Orientation, EveryOrientationPlacesEveryPixel) {
  std::vector<Shown> cases(std::begin(kShown), std::end(kShown));
  // Values that are no orientation leave the picture as stored.
  cases.push_back({0, 3, 2, "abcdef"});
  cases.push_back({9, 3, 2, "abcdef"});
  for (const Shown& c : cases) {
    std::vector<std::uint8_t> bgr;
    for (char block : std::string("abcdef")) bgr.insert(bgr.end(), 3, GreyOf(block));
    int width = 3;
    int height = 2;
    TurnUpright(c.orientation, &width, &height, &bgr);
    std::string shown;
    for (std::size_t i = 0; i < bgr.size(); i += 3)
      shown += static_cast<char>('a' + (bgr[i] - 20) / 40);
    EXPECT_EQ(width, c.width) << "orientation " << c.orientation;
    EXPECT_EQ(height, c.height) << "orientation " << c.orientation;
    EXPECT_EQ(shown, c.blocks) << "orientation " << c.orientation;
  }
}

TEST(ExifOrientation, BlocksThatMakeNoSenseCountAsUpright) {
  // "MM" 42, the directory at 8, one entry: Orientation (274), SHORT, 6.
  const std::string good("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 22);
  std::string little = good;
  // The same in little-endian order.
  little.replace(0, 14, std::string("II\x2A\0\x08\0\0\0\x01\0\x12\x01\x03\0", 14));
  little.replace(14, 6, std::string("\x01\0\0\0\x06\0", 6));
  std::string far_directory = good;
  far_directory[4] = '\x7F';  // the directory far beyond the block
  std::string many_entries = good;
  many_entries[8] = '\xFF';  // 65 281 entries said, one there
  many_entries[9] = '\x01';
  std::string other_tag = good;
  other_tag[11] = '\x13';
  std::string out_of_range = good;
  out_of_range[19] = '\x09';
  struct Case {
    const char* what;
    std::string block;
    int orientation;
  };
  const Case cases[] = {{"big-endian", good, 6},
                        {"little-endian", little, 6},
                        {"cut inside the entry", good.substr(0, 19), 1},
                        {"cut inside the header", good.substr(0, 5), 1},
                        {"empty", "", 1},
                        {"no byte order", "XX" + good.substr(2), 1},
                        {"directory beyond the end", far_directory, 1},
                        {"more entries than the block holds", many_entries + good.substr(10), 6},
                        {"another tag", other_tag, 1},
                        {"a value that is no orientation", out_of_range, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(
        ExifOrientation(reinterpret_cast<const std::uint8_t*>(c.block.data()), c.block.size()),
        c.orientation)
        << c.what;
  }
}

TEST(Orientation, EveryKindThatDeclaresOneIsShownUpright) {
  // Blocks of 8 x 8 pixels (JPEG's own blocks, so that its loss stays
  // small): stored 24 x 16, shown 24 x 16 or 16 x 24, whose centred 16 x 16
  // square comes out pixel for pixel at side 16.
  constexpr int kBlock = 8;
  struct Kind {
    const char* extension;
    int tolerance;  // lossy kinds
  };
  const Kind kinds[] = {{".jpg", 4}, {".png", 0}, {".tif", 0}, {".webp", 0}};
  const PixelAt stored = [](int x, int y) {
    const std::uint8_t grey = GreyOf("abcdef"[(y / kBlock) * 3 + x / kBlock]);
    return Rgba{grey, grey, grey, 255};
  };
  for (const Kind& kind : kinds) {
    for (const Shown& c : kShown) {
      const std::string what =
          std::string(kind.extension) + " orientation " + std::to_string(c.orientation);
      const std::string file = PictureBytes(kind.extension, 24, 16, stored, c.orientation);
      ASSERT_FALSE(file.empty()) << what;
      const SquarePicture picture =
          MakeSquarePicture(std::vector<std::uint8_t>(file.begin(), file.end()), 16);
      ASSERT_EQ(picture.failure, PictureFailure::kNone) << what << ": " << picture.reason;
      // The square's place in the picture shown.
      const int left = (c.width * kBlock - 16) / 2;
      const int top = (c.height * kBlock - 16) / 2;
      int wrong = 0;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          const char block = c.blocks[((top + y) / kBlock) * c.width + (left + x) / kBlock];
          const std::uint8_t* got = picture.pixels.data() + (y * 16 + x) * 3;
          for (int channel = 0; channel < 3; ++channel) {
            if (std::abs(got[channel] - GreyOf(block)) > kind.tolerance) ++wrong;
          }
        }
      }
      EXPECT_EQ(wrong, 0) << what;
    }
  }
}

}  // namespace
