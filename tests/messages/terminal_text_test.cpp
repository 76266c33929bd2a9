#include "messages/terminal_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "messages/quoted_path.h"

namespace {

// A name and a line for a terminal show a byte the same way; only a name
// escapes its quotes and backslashes, which a line's quoted names already
// did.
TEST(ShownText, OneEscapeForNamesAndTerminalLines) {
  const struct {
    std::string raw;
    std::string as_name;
    std::string on_terminal;
  } cases[] = {
      {"plain/name.bmp", "plain/name.bmp", "plain/name.bmp"},
      {"\033[2Jx.bmp", "\\x1b[2Jx.bmp", "\\x1b[2Jx.bmp"},
      {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
      {"tab\there\nline\r", "tab\\x09here\\x0aline\\x0d", "tab\\x09here\\x0aline\\x0d"},
      {"del\x7f", "del\\x7f", "del\\x7f"},
      {"caf\xc3\xa9 \\ \"q\"", "caf\xc3\xa9 \\x5c \\x22q\\x22", "caf\xc3\xa9 \\ \"q\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapedName(c.raw), c.as_name) << c.as_name;
    EXPECT_EQ(EscapeControlCharacters(c.raw), c.on_terminal) << c.on_terminal;
  }
}

TEST(TerminalText, LeavesTextForFilesAsItIs) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(IsTerminal(file));
  EXPECT_EQ(ForTerminal("\033]0;title\007", file), "\033]0;title\007");
  std::fclose(file);
}

}  // namespace
