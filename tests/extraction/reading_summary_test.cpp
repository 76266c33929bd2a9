// The notes after reading a list: which sizes of first picture get the
// sentence, and how long names are kept short.

#include "extraction/reading_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "bmp/bmp.h"

namespace {

TEST(ReadingSummary, FirstSizeSentenceOnlyOutsideSixteenToThirtyTwo) {
  const struct {
    int width, height;
    bool told;
  } cases[] = {{16, 16, false}, {32, 32, false}, {16, 32, false}, {20, 31, false}, {15, 20, true},
               {20, 15, true},  {33, 20, true},  {20, 33, true},  {1, 1, true},    {15, 33, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    BMP picture;
    ASSERT_TRUE(picture.SetSize(c.width, c.height));
    ReadingSummary summary;
    summary.Note("first.bmp", picture, true);
    BMP later;  // only the first picture counts
    summary.Note("later.bmp", later, true);
    const std::string sentence = summary.FirstSizeLine();
    EXPECT_EQ(!sentence.empty(), c.told) << sentence;
    if (c.told) {
      EXPECT_EQ(sentence, "The first image, \"first.bmp\", is " + std::to_string(c.width) + " x " +
                              std::to_string(c.height) +
                              " pixels (width x height); it fixes the working size, and images "
                              "must be 16 to 32 pixels a side.");
    }
  }
}

TEST(ReadingSummary, NothingToSayAfterNothingOrAllRead) {
  ReadingSummary summary;
  EXPECT_EQ(summary.UnreadableLine("list.txt"), "");
  EXPECT_EQ(summary.FirstSizeLine(), "");
  BMP picture;
  ASSERT_TRUE(picture.SetSize(24, 24));
  summary.Note("a.bmp", picture, true);
  EXPECT_EQ(summary.UnreadableLine("list.txt"), "");
}

// A list can name anything; the line shows a bounded part of each name.
TEST(ReadingSummary, LongNamesAreCut) {
  const std::string name(100000, 'n');
  ReadingSummary summary;
  BMP blank;
  summary.Note("pictures/" + name, blank, false);
  summary.Note("pictures/" + name, blank, false);
  summary.Note("pictures/x.bmp", blank, true);
  const std::string line = summary.UnreadableLine("sets/list.txt");
  EXPECT_LT(line.size(), 1000u) << line;
  EXPECT_EQ(line.rfind("Warning: list file \"sets/list.txt\": 2 of 3 images could not be read "
                       "(they count as blank pictures): \"pictures/nnn",
                       0),
            0u)
      << line;
  EXPECT_EQ(line.substr(line.size() - 6), "n...\".") << line;
}

}  // namespace
