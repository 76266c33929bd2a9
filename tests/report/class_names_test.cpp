// The class names file of the report.

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "report/inputs/class_names.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks how the report's class names file is parsed and what becomes of the caller's map.
// Accepted content replaces whatever the map held, while content refused for its form or size
// leaves the map as it was and fills the error text. The cases go through real files in a
// temporary folder, and one goes through a pipe. The last test covers the lookup that turns a
// label into the title shown for it.
TEST(LoadClassNames, ReadsOneLabelAndNameALine) {
  const std::pair<std::string, TClassNames> cases[] = {
      {"0 T-shirt/top\n9 Ankle boot\n", {{0, "T-shirt/top"}, {9, "Ankle boot"}}},
      {"\n  -3\tcold  and  wet \r\n\n+4 warm", {{-3, "cold  and  wet"}, {4, "warm"}}},
      {"2147483647 max\n-2147483648 min\n", {{2147483647, "max"}, {-2147483648, "min"}}},
      {"", {}},
      {"\xEF\xBB\xBF"
       "0 first\n1 second\n",
       {{0, "first"}, {1, "second"}}},  // byte order mark
  };
  for (const auto& [content, expected] : cases) {
    TempDir dir;
    // The entry for 7 is in none of the files, so the comparison fails if the loader merges into
    // the map instead of replacing it.
    TClassNames names = {{7, "replaced"}};
    std::string error;
    EXPECT_TRUE(LoadClassNames(dir.Write("names.txt", content), &names, &error)) << error;
    EXPECT_EQ(names, expected) << content;
  }
}

TEST(LoadClassNames, RefusesWhatIsNoNamesFileAndKeepsTheNamesItHad) {
  // The limits are tried one step past their end: 2147483648 is one above the largest 32-bit
  // label, and 201 bytes is one over the longest name. The oversized file holds nothing but
  // newlines, and blank lines are accepted elsewhere, so its size is the reason for refusal.
  const std::pair<std::string, std::string> cases[] = {
      {"0 a\nshirt 1\n", "line 2 of the class names file \"NAMES\" is not a 32-bit label"},
      {"0\n", "line 1 of"},
      {"0   \n", "line 1 of"},
      {"1x one\n", "line 1 of"},
      {"0 a\n\xEF\xBB\xBF"
       "1 b\n",
       "line 2 of"},  // a byte order mark only at the start
      {"- one\n", "line 1 of"},
      {"2147483648 big\n", "line 1 of"},
      {"1 a\n1 b\n", "line 2 of the class names file \"NAMES\" names label 1 a second time"},
      {"1 " + std::string(201, 'n') + "\n", "has a name longer than 200 bytes"},
      {std::string(kMaxClassNamesFileBytes + 1, '\n'), "is larger than 1 MiB"},
  };
  for (const auto& [content, message] : cases) {
    TempDir dir;
    const std::string path = dir.Write("names.txt", content);
    TClassNames names = {{7, "kept"}};
    std::string error;
    EXPECT_FALSE(LoadClassNames(path, &names, &error)) << content.substr(0, 40);
    std::string expected = message;
    const std::size_t at = expected.find("NAMES");
    // The file's path is known only at run time, so the 5 letters of NAMES in the expected message
    // are swapped for it here.
    if (at != std::string::npos) expected.replace(at, 5, path);
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    EXPECT_EQ(names, (TClassNames{{7, "kept"}}));
  }
}

TEST(LoadClassNames, RefusesAFileThatCannotBeRead) {
  TempDir dir;
  TClassNames names;
  std::string error;
  EXPECT_FALSE(LoadClassNames(dir / "missing.txt", &names, &error));
  EXPECT_EQ(error, "cannot read the class names file \"" + dir / "missing.txt" + "\"");
  // A folder exists but is no readable file, and must be refused as well.
  EXPECT_FALSE(LoadClassNames(dir.path(), &names, &error));
}

// As a shell's process substitution gives it: a pipe, read to its end.
TEST(LoadClassNames, ReadsAPipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string content = "0 T-shirt/top\n1 Trouser\n";
  ASSERT_EQ(write(ends[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
  // The reader sees the end of the pipe only once the last write end is closed; left open, the
  // load below would wait for ever.
  close(ends[1]);
  TClassNames names;
  std::string error;
  EXPECT_TRUE(LoadClassNames("/dev/fd/" + std::to_string(ends[0]), &names, &error)) << error;
  close(ends[0]);
  EXPECT_EQ(names, (TClassNames{{0, "T-shirt/top"}, {1, "Trouser"}}));
}

TEST(ClassTitle, IsTheNameWhenKnownElseTheLabel) {
  const TClassNames names = {{1, "Trouser"}};
  EXPECT_EQ(ClassTitle(names, 1), "Trouser");
  EXPECT_EQ(ClassTitle(names, -2), "-2");
}

}  // namespace
