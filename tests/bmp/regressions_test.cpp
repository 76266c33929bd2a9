// The fuzz target's seeds and every input it ever found (tests/fuzz/seeds/
// and tests/fuzz/found/), replayed: each decodes whole or is refused with
// one line, never a crash, in a whole read and in a read of a part.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp/bmp.h"
#include "bmp/decoder/bmp_decoder.h"
#include "tests/support/standard_output.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::filesystem::path> KeptInputs() {
  const std::filesystem::path fuzz = std::filesystem::path(TEST_SOURCE_DIR) / "fuzz";
  std::vector<std::filesystem::path> inputs;
  for (const char* folder : {"seeds", "found"}) {
    for (const auto& entry : std::filesystem::directory_iterator(fuzz / folder / "bmp_fuzzer")) {
      if (entry.is_regular_file() && entry.path().extension() != ".md") {
        inputs.push_back(entry.path());
      }
    }
  }
  return inputs;
}

TEST(BmpRegressions, EveryKeptInputDecodesOrIsRefused) {
  const std::vector<std::filesystem::path> inputs = KeptInputs();
  ASSERT_FALSE(inputs.empty());
  for (const std::filesystem::path& input : inputs) {
    SCOPED_TRACE(input.string());
    const std::string bytes = ReadFile(input.string());
    const DecodedBmp decoded =
        DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (decoded.error.empty()) {
      EXPECT_GE(decoded.width, 1);
      EXPECT_GE(decoded.height, 1);
      EXPECT_EQ(decoded.pixels.size(), static_cast<std::size_t>(decoded.width) * decoded.height);
    } else {
      EXPECT_TRUE(decoded.pixels.empty());
    }
    BMP image;
    bool read = false;
    const std::string out = StandardOutputOf([&] { read = image.ReadFromFile(input.string()); });
    EXPECT_EQ(read, decoded.error.empty());
    EXPECT_EQ(out, read ? "" : "EasyBMP Error: " + input.string() + ": " + decoded.error + ".\n");

    // The working size of the programs at most: the same lines, sides and pixels.
    BMP part;
    bool read_part = !read;
    EXPECT_EQ(StandardOutputOf([&] { read_part = part.ReadTopLeft(input.string(), 32, 32); }), out);
    EXPECT_EQ(read_part, read);
    ASSERT_EQ(part.TellWidth(), image.TellWidth());
    ASSERT_EQ(part.TellHeight(), image.TellHeight());
    for (int y = 0; y < std::min(32, image.TellHeight()); ++y) {
      for (int x = 0; x < std::min(32, image.TellWidth()); ++x) {
        const RGBApixel want = image.GetPixel(x, y);
        const RGBApixel got = part.GetPixel(x, y);
        ASSERT_TRUE(want.Red == got.Red && want.Green == got.Green && want.Blue == got.Blue &&
                    want.Alpha == got.Alpha)
            << x << "," << y;
      }
    }
  }
}

}  // namespace
