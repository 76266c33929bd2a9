// The lines the picture writes on standard output, byte for byte, and the
// 1 x 1 image that every failed read leaves.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "bmp/bmp.h"
#include "bmp/read_whole_file.h"
#include "bmp/bmp_writer.h"
#include "tests/support/temp_dir.h"

namespace {

RGBApixel Pattern(int x, int y) {
  RGBApixel p;
  p.Red = static_cast<std::uint8_t>(10 * x + y);
  p.Green = static_cast<std::uint8_t>(100 + x);
  p.Blue = static_cast<std::uint8_t>(200 + y);
  return p;
}

std::string Warning(int width, int height) {
  return "EasyBMP Warning: Attempted to access non-existent pixel;\n"
         "                 Truncating request to fit in the range [0," +
         std::to_string(width - 1) + "] x [0," + std::to_string(height - 1) + "].\n";
}

void ExpectOnePixel(const BMP& image) {
  EXPECT_EQ(image.TellWidth(), 1);
  EXPECT_EQ(image.TellHeight(), 1);
  testing::internal::CaptureStdout();
  const RGBApixel p = image.GetPixel(0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(p.Red + p.Green + p.Blue + p.Alpha, 0);
}

TEST(BmpMessages, NewPictureIsOneBlackPixel) {
  ExpectOnePixel(BMP());
}

TEST(BmpMessages, MissingFileCannotBeOpened) {
  TempDir dir;
  const std::string path = dir / "missing.bmp";
  BMP image;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(image.ReadFromFile(path));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "EasyBMP Error: Cannot open file " + path + " for input.\n");
  ExpectOnePixel(image);
}

TEST(BmpMessages, FolderCannotBeOpened) {
  TempDir dir;
  BMP image;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(image.ReadFromFile(dir.path()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "EasyBMP Error: Cannot open file " + dir.path() + " for input.\n");
  ExpectOnePixel(image);
}

TEST(BmpMessages, UnreadableFileCannotBeOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  const std::string path = dir.Write("locked.bmp", Make24BitBmp(2, 2, Pattern));
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  BMP image;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(image.ReadFromFile(path));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "EasyBMP Error: Cannot open file " + path + " for input.\n");
  ExpectOnePixel(image);
}

TEST(BmpMessages, FailedReadDropsThePreviousPicture) {
  TempDir dir;
  const std::string good = dir.Write("good.bmp", Make24BitBmp(4, 3, Pattern));
  BMP image;
  ASSERT_TRUE(image.ReadFromFile(good));
  ASSERT_EQ(image.TellWidth(), 4);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(image.ReadFromFile(dir / "missing.bmp"));
  testing::internal::GetCapturedStdout();
  ExpectOnePixel(image);
}

TEST(BmpMessages, EmptyFileIsRefused) {
  TempDir dir;
  const std::string path = dir.Write("empty.bmp", "");
  BMP image;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(image.ReadFromFile(path));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "EasyBMP Error: " + path + ": file is empty.\n");
  ExpectOnePixel(image);
}

// A picture larger than one read chunk comes in whole.
TEST(BmpMessages, ReadsFileLargerThanOneChunk) {
  TempDir dir;
  const std::string path = dir.Write("large.bmp", Make24BitBmp(301, 203, Pattern));
  BMP image;
  ASSERT_TRUE(image.ReadFromFile(path));
  ASSERT_EQ(image.TellWidth(), 301);
  ASSERT_EQ(image.TellHeight(), 203);
  for (int y = 0; y < 203; y += 7) {
    for (int x = 0; x < 301; x += 5) {
      const RGBApixel got = image.GetPixel(x, y);
      const RGBApixel want = Pattern(x, y);
      ASSERT_TRUE(got.Red == want.Red && got.Green == want.Green && got.Blue == want.Blue)
          << x << "," << y;
    }
  }
  const RGBApixel corner = image.GetPixel(300, 202);
  EXPECT_EQ(corner.Blue, Pattern(300, 202).Blue);
}

TEST(BmpMessages, ReadWholeFileStopsAtItsBound) {
  TempDir dir;
  const std::string path = dir.Write("eleven", std::string(11, 'x'));
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(ReadWholeFile(path.c_str(), 11, &bytes), ReadFileResult::kOk);
  EXPECT_EQ(bytes.size(), 11u);
  EXPECT_EQ(ReadWholeFile(path.c_str(), 10, &bytes), ReadFileResult::kTooLarge);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(ReadWholeFile(dir.path().c_str(), 10, &bytes), ReadFileResult::kCannotOpen);
  // A device of endless bytes is cut off while reading.
  EXPECT_EQ(ReadWholeFile("/dev/zero", 200000, &bytes), ReadFileResult::kTooLarge);
  EXPECT_TRUE(bytes.empty());
}

struct OutsideRead {
  int x;
  int y;
  int want_x;
  int want_y;
};

class BmpOutsideReads : public ::testing::TestWithParam<OutsideRead> {};

TEST_P(BmpOutsideReads, MoveToTheNearestEdgeWithTwoWarningLines) {
  const OutsideRead& read = GetParam();
  TempDir dir;
  const std::string path = dir.Write("p.bmp", Make24BitBmp(3, 2, Pattern));
  BMP image;
  ASSERT_TRUE(image.ReadFromFile(path));
  testing::internal::CaptureStdout();
  const RGBApixel got = image.GetPixel(read.x, read.y);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), Warning(3, 2));
  const RGBApixel want = Pattern(read.want_x, read.want_y);
  EXPECT_TRUE(got.Red == want.Red && got.Green == want.Green && got.Blue == want.Blue);
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpOutsideReads,
                         ::testing::Values(OutsideRead{-1, 0, 0, 0}, OutsideRead{3, 1, 2, 1},
                                           OutsideRead{1, -5, 1, 0}, OutsideRead{2, 2, 2, 1},
                                           OutsideRead{INT_MIN, INT_MAX, 0, 1},
                                           OutsideRead{INT_MAX, INT_MIN, 2, 0}));

TEST(BmpMessages, EveryOutsideReadWarnsAgain) {
  BMP image;
  testing::internal::CaptureStdout();
  image.GetPixel(1, 0);
  image.GetPixel(0, 1);
  image.GetPixel(0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), Warning(1, 1) + Warning(1, 1));
}

}  // namespace
