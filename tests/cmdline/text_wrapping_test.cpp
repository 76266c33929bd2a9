/*
 * Checks trimming and wrapping of text against tables of exact results. formatString counts the
 * indent as part of the width and trims the pieces it puts on lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "cmdline/text_wrapping.h"

using namespace CommandLineProcessing;

TEST(TrimmedString, Table) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"", ""},       {" \a\b\f\n\r\t\v", ""},        {"\a x y \b", "x y"},
      {"abc", "abc"}, {"\x01 a \x01", "\x01 a \x01"},  // only the eight white-space characters
  };
  for (const Case& c : cases) EXPECT_EQ(trimmedString(c.text), c.trimmed) << c.text;
}

TEST(FormatString, Table) {
  struct Case {
    std::string text;
    unsigned int width;
    unsigned int indent;
    std::string result;
  };
  // When text is left over, a line breaks at the last blank between its words: the first case
  // takes the ten characters "abcd efgh " and breaks after "abcd". Without a blank the cut falls
  // at the width. Width 14 with indent 4 leaves the same ten columns, while width 4 with indent 4
  // leaves none and the text comes back unchanged.
  const Case cases[] = {
      {"abcd efgh ijk", 10, 0, "abcd\nefgh ijk"},
      {"abcd efghi", 10, 0, "abcd\nefghi"},
      {"abcdefghijklmno", 10, 0, "abcdefghij\nklmno"},
      {"a\n\nb", 80, 0, "a\nb"},
      {"abc", 4, 4, "abc"},
      {"abc", 0, 0, "abc"},
      {"abcd efgh ijk", 14, 4, "    abcd\n    efgh ijk"},
      {"abcdefghij", 10, 0, "abcdefghij"},
      {"", 10, 0, ""},
      {" \t\n \n", 10, 2, ""},
      {"a b c", 1, 0, "a\nb\nc"},
      {"abcde", 3, 2, "  a\n  b\n  c\n  d\n  e"},
      // White space at the start of a chunk counts in the
      // advance, so nothing is repeated on the next line.
      {"  abcdef gh", 10, 0, "abcdef\ngh"},
      {"a\n  bc de", 80, 0, "a\nbc de"},
      {"abc   def   ghi", 6, 0, "abc\ndef\nghi"},
      {"x\n\t\tyy zz", 6, 1, " x\n yy\n zz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.width) + " / " + std::to_string(c.indent));
    EXPECT_EQ(formatString(c.text, c.width, c.indent), c.result);
  }
}
