/*
 * Loads picture lists from a temporary folder and checks that every entry is appended in list
 * order with its label, that an unreadable file leaves a 1 x 1 picture in its place, and that
 * clearing empties the set.
 */
#include <gtest/gtest.h>

#include "bmp/bmp.h"
#include "bmp/bmp_writer.h"
#include "extraction/load_images.h"
#include "tests/support/standard_output.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(LoadImages, AppendsOneImagePerEntryInOrderAndKeepsUnreadableOnes) {
  TempDir dir;
  const auto black = [](int, int) { return RGBApixel{}; };
  ASSERT_TRUE(Write24BitBmp(dir / "a.bmp", 20, 17, black));
  ASSERT_TRUE(Write24BitBmp(dir / "b.bmp", 16, 30, black));
  dir.Write("text.bmp", "not a picture");
  const TFileList file_list = {
      {dir / "a.bmp", -4}, {dir / "missing.bmp", 0}, {dir / "text.bmp", 9}, {dir / "b.bmp", 7}};

  TDataSet data_set;
  // Gives the set one picture beforehand, so a load that replaced the contents instead of
  // appending would lose the first expected entry.
  LoadImages({{dir / "b.bmp", 1}}, &data_set);
  const std::string out = StandardOutputOf([&] { LoadImages(file_list, &data_set); });
  EXPECT_NE(out.find("EasyBMP Error: Cannot open file " + (dir / "missing.bmp") + " for input.\n"),
            std::string::npos)
      << out;

  const struct {
    int width, height;
    std::int32_t label;
  } expected[] = {{16, 30, 1}, {20, 17, -4}, {1, 1, 0}, {1, 1, 9}, {16, 30, 7}};
  // Must stop the test on a mismatch, since the loop below indexes the expected array by the data
  // set's size.
  ASSERT_EQ(data_set.size(), std::size(expected));
  for (std::size_t i = 0; i < data_set.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(data_set[i].first, nullptr);
    EXPECT_EQ(data_set[i].first->TellWidth(), expected[i].width);
    EXPECT_EQ(data_set[i].first->TellHeight(), expected[i].height);
    EXPECT_EQ(data_set[i].second, expected[i].label);
  }

  ClearDataset(&data_set);  // the sanitizer build sees any image left behind
  EXPECT_TRUE(data_set.empty());
  // Clearing a set that is already empty must work as well.
  ClearDataset(&data_set);
}

}  // namespace
