// The notes after reading a list: which sizes of first picture get the
// sentence, and how long names are kept short.

#include "extraction/reading_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp/bmp.h"

namespace {

TEST(ReadingSummary, FirstSizeSentenceOnlyOutsideSixteenToThirtyTwo) {
  // Both limits are inclusive: 16 and 32 stay silent, 15 and 33 do not. Each side is also put out
  // of range alone, so a check of only the width or only the height would fail.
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
    // A default picture is 1 x 1 and so out of range itself; if it counted, the cases that expect
    // silence would get a sentence.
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

TEST(ReadingSummary, UnreadableLineCountsNamesAndFolder) {
  const std::string names = " (unreadable images count as blank pictures): ";
  // At most three names are listed and the rest are counted, so five unreadable pictures show "p0"
  // to "p2" and "2 more". The hint about relative names appears only when no picture could be
  // read, and it speaks of the working folder when the list's path has no folder part. A backslash
  // in a path is printed as the four characters \x5c.
  const struct {
    const char* name;
    std::vector<bool> readable;
    const char* list;
    std::string line;
  } cases[] = {
      {"nothing read", {}, "list.txt", ""},
      {"all read", {true, true}, "list.txt", ""},
      {"the only one",
       {false},
       "list.txt",
       "Warning: list file \"list.txt\": its one image could not be read" + names +
           "\"p0\". Names in a list are relative to the list's folder, here the working "
           "folder."},
      {"some",
       {true, false, true, false},
       "a\\b/list.txt",
       "Warning: list file \"a\\x5cb/list.txt\": 2 of 4 images could not be read" + names +
           "\"p1\", \"p3\"."},
      {"none, more than shown",
       {false, false, false, false, false},
       "a\\b/list.txt",
       "Warning: list file \"a\\x5cb/list.txt\": none of the 5 images could be read" + names +
           "\"p0\", \"p1\", \"p2\" and 2 more. Names in a list are relative to the list's "
           "folder, here \"a\\x5cb/\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadingSummary summary;
    BMP picture;
    for (std::size_t n = 0; n < c.readable.size(); ++n) {
      // Names are numbered by position in the list, so "p1" and "p3" in an expected line are the
      // second and fourth entries.
      summary.Note("p" + std::to_string(n), picture, c.readable[n]);
    }
    EXPECT_EQ(summary.UnreadableLine(c.list), c.line);
  }
}

// A list can name anything; the line shows a bounded part of each name.
TEST(ReadingSummary, LongNamesAreCut) {
  const std::string name(100000, 'n');
  ReadingSummary summary;
  BMP blank;
  summary.Note("pictures/" + name, blank, false);
  summary.Note("pictures/" + name, blank, false);
  // One readable picture keeps the hint about the list's folder out of the line, so the line ends
  // right after the last shortened name.
  summary.Note("pictures/x.bmp", blank, true);
  const std::string line = summary.UnreadableLine("sets/list.txt");
  // The two names alone hold over 200000 characters; the bound fails if either is printed whole.
  EXPECT_LT(line.size(), 1000u) << line;
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(line.rfind("Warning: list file \"sets/list.txt\": 2 of 3 images could not be read "
                       "(unreadable images count as blank pictures): \"pictures/nnn",
                       0),
            0u)
      << line;
  // The last six characters are the final kept n, three dots, the closing quote and the full stop,
  // so the cut is marked inside the quotes.
  EXPECT_EQ(line.substr(line.size() - 6), "n...\".") << line;
}

}  // namespace
