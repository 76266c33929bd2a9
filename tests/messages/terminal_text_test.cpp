#include "messages/terminal_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(TerminalText, EscapesControlCharactersOnly) {
  const struct {
    std::string raw;
    std::string shown;
  } cases[] = {
      {"plain/name.bmp", "plain/name.bmp"},
      {"\033[2Jx.bmp", "\\033[2Jx.bmp"},
      {std::string("a\0b", 3), "a\\000b"},
      {"tab\there\nline\r", "tab\\011here\\012line\\015"},
      {"del\x7f", "del\\x7f"},
      {"caf\xc3\xa9 \\ \"q\"", "caf\xc3\xa9 \\ \"q\""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControlCharacters(c.raw), c.shown) << c.shown;
}

TEST(TerminalText, LeavesTextForFilesAsItIs) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(IsTerminal(file));
  EXPECT_EQ(ForTerminal("\033]0;title\007", file), "\033]0;title\007");
  std::fclose(file);
}

}  // namespace
