/*
 * Feeds texts to SourceLines and turns what it reports into one string per text, so a table can
 * compare line numbers, kinds, fields and the byte count at once. Next() must be called before the
 * picture and source are asked for, as they describe the line it read.
 */
#include "labels/reading/source_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Each line read, as "number:entry:picture|source", "number:blank",
// "number:too long" or "number:not an entry", then the byte count.
std::string ReadAll(const std::string& text) {
  std::istringstream in(text);
  SourceLines lines(in);
  std::string seen;
  for (SourceLines::Line line = lines.Next(); line != SourceLines::Line::kEnd;
       line = lines.Next()) {
    seen += std::to_string(lines.number()) + ":";
    switch (line) {
      case SourceLines::Line::kEntry:
        seen += "entry:" + lines.picture() + "|" + lines.source();
        break;
      case SourceLines::Line::kBlank:
        seen += "blank";
        break;
      case SourceLines::Line::kTooLong:
        seen += "too long";
        break;
      case SourceLines::Line::kNotEntry:
        seen += "not an entry";
        break;
      case SourceLines::Line::kEnd:
        break;
    }
    seen += " ";
  }
  // A line counts its bytes without a closing CR plus one for the line end, even a missing one:
  // "a.bmp b" gives 7 + 1 = 8, and the CR-LF case 8 + 1 + 8 = 17.
  return seen + std::to_string(lines.bytes());
}

TEST(SourceLines, ReadsEachEdgeOfTheLineFormat) {
  // The two bytes less make room for "a ".
  const std::string longest(kMaxSourceLineBytes - 2, 'x');
  const std::string bound = std::to_string(kMaxSourceLineBytes);
  const std::string bound_and_end = std::to_string(kMaxSourceLineBytes + 1);
  // A line that is too long ends the reading: in the last case "b c" is never reported.
  const struct {
    std::string text;
    std::string seen;
  } cases[] = {
      {"", "0"},
      {"a.bmp b c\n", "1:entry:a.bmp|b c 10"},
      {"a.bmp b", "1:entry:a.bmp|b 8"},
      {"\xEF\xBB\xBF"
       "a.bmp b\n",
       "1:entry:a.bmp|b 11"},
      {"\n\xEF\xBB\xBF"
       "a.bmp b\n",
       "1:blank 2:entry:\xEF\xBB\xBF"
       "a.bmp|b 12"},
      {"a.bmp b\r\n\r\nc.bmp d\r", "1:entry:a.bmp|b 2:blank 3:entry:c.bmp|d 17"},
      {"a.bmp b\rc\n", "1:entry:a.bmp|b\rc 10"},
      {"a.bmp\n b\nc \nd\n", "1:not an entry 2:not an entry 3:not an entry 4:not an entry 14"},
      // "a " and longest fill a line to the bound, its CR too.
      {"a " + longest + "\n", "1:entry:a|" + longest + " " + bound_and_end},
      {"a " + longest.substr(1) + "\r\n", "1:entry:a|" + longest.substr(1) + " " + bound},
      {"a " + longest + "\r\n", "1:too long " + bound_and_end},
      {"a " + longest + "x\nb c\n", "1:too long " + bound_and_end},
  };
  for (const auto& c : cases) {
    // Cut to 40 bytes, as some texts are as long as the bound.
    EXPECT_EQ(ReadAll(c.text), c.seen) << c.text.substr(0, 40);
  }
}

}  // namespace
