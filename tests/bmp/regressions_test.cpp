// Inputs that once broke the decoder (found by fuzzing), kept in
// tests/bmp/regressions/: each must now decode or be refused cleanly.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bmp/bmp.h"
#include "bmp/bmp_decoder.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(BmpRegressions, EveryKeptInputDecodesOrIsRefused) {
  const std::filesystem::path folder =
      std::filesystem::path(TEST_SOURCE_DIR) / "bmp" / "regressions";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no kept inputs";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    ++count;
    const std::string bytes = ReadFile(entry.path().string());
    const DecodedBmp decoded =
        DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (decoded.error.empty()) {
      EXPECT_GE(decoded.width, 1) << entry.path();
      EXPECT_GE(decoded.height, 1) << entry.path();
      EXPECT_EQ(decoded.pixels.size(), static_cast<std::size_t>(decoded.width) * decoded.height)
          << entry.path();
    } else {
      EXPECT_TRUE(decoded.pixels.empty()) << entry.path();
    }
    BMP image;
    testing::internal::CaptureStdout();
    const bool read = image.ReadFromFile(entry.path().string());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read, decoded.error.empty()) << entry.path();
    EXPECT_EQ(out.empty(), read) << entry.path();
  }
  if (count == 0) GTEST_SKIP() << "no kept inputs";
}

}  // namespace
