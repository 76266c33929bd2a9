// The one split of a path into folder and name, which the outputs, the
// inputs they must spare, prepare's output folder and the lists' prefixes
// all go by, and the cuts of a trailing slash or a name's extension.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/path_split.h"

namespace {

TEST(SplitPath, CutsAtTheLastSlash) {
  struct Case {
    std::string path;
    std::string folder;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"", ".", ""},         {"/", "/", ""},          {"a", ".", "a"},     {"a/", "a", ""},
      {"/a", "/", "a"},      {"a/b", "a", "b"},       {"a//b", "a/", "b"}, {"./a", ".", "a"},
      {"a\\b", ".", "a\\b"}, {"/a/b/c", "/a/b", "c"},
  };
  for (const Case& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.folder, c.folder) << '"' << c.path << '"';
    EXPECT_EQ(parts.name, c.name) << '"' << c.path << '"';
  }
}

TEST(SplitPath, OtherSeparatorsCountWhereGiven) {
  EXPECT_EQ(SplitPath("a\\b", "/\\").folder, "a");
  EXPECT_EQ(SplitPath("a/b\\c", "/\\").name, "c");
}

TEST(PathCuts, TakeOffTrailingSlashesOrTheNamesExtension) {
  const struct {
    std::string path;
    std::string without_slashes;
    std::string without_extension;
  } cases[] = {
      {"", "", ""},
      {"/", "/", "/"},
      {"///", "/", "///"},
      {"a/", "a", "a/"},
      {"a//", "a", "a//"},
      {"/a/b.c/", "/a/b.c", "/a/b.c/"},
      {"a.b.bmp", "a.b.bmp", "a.b"},
      {"d/a.bmp", "d/a.bmp", "d/a"},
      {"d.x/a", "d.x/a", "d.x/a"},
      {".hidden", ".hidden", ".hidden"},
      {"d/.hidden", "d/.hidden", "d/.hidden"},
      {"d/a.", "d/a.", "d/a"},
      {"d/..bmp", "d/..bmp", "d/."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithoutTrailingSlashes(c.path), c.without_slashes) << '"' << c.path << '"';
    EXPECT_EQ(WithoutExtension(c.path), c.without_extension) << '"' << c.path << '"';
  }
}

}  // namespace
