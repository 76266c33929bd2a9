// An output that is one of the run's inputs, by any name, is refused.

#include "output/spared_inputs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

TEST(OutputSparesInputs, RefusesTheSameFileByAnyNameAndNothingElse) {
  TempDir dir;
  const std::string list = dir.Write("list.txt", "a.bmp 1\n");
  const std::string picture = dir.Write("a.bmp", "BM");
  const std::string other = dir.Write("other.txt", "other\n");
  ASSERT_EQ(symlink("list.txt", (dir / "link.txt").c_str()), 0);
  ASSERT_EQ(link(picture.c_str(), (dir / "hard.bmp").c_str()), 0);
  const std::vector<RunInput> inputs = {{"data set list", list}, {"model file", dir / "m.txt"}};
  const auto pictures = [&picture] { return std::vector<std::string>{picture}; };
  struct Case {
    std::string output;
    std::string error;  // empty: accepted
  };
  const std::string list_reason =
      "it is also the data set list \"" + list + "\", which this run reads";
  const Case cases[] = {
      {list, "\"" + list + "\": " + list_reason},
      {dir / "link.txt", "\"" + dir / "link.txt\": " + list_reason},
      {dir / "./list.txt", "\"" + dir / "./list.txt\": " + list_reason},
      {dir / "hard.bmp",
       "\"" + dir / "hard.bmp\": it is also the picture \"" + picture + "\", which this run reads"},
      {other, ""},
      {dir / "new.txt", ""},
      {dir / "m.txt", ""},  // an input that does not exist yet is no file to lose
      {"/dev/null", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    std::string error;
    EXPECT_EQ(OutputSparesInputs(c.output, inputs, pictures, &error), c.error.empty());
    EXPECT_EQ(error, c.error);
  }
}

TEST(OutputSparesInputs, AsksForThePicturesOnlyWhenTheOutputIsAnExistingFile) {
  TempDir dir;
  const std::string existing = dir.Write("out.txt", "earlier\n");
  int asked = 0;
  const auto pictures = [&asked] {
    ++asked;
    return std::vector<std::string>{};
  };
  EXPECT_TRUE(OutputSparesInputs(dir / "new.txt", {}, pictures, nullptr));
  EXPECT_TRUE(OutputSparesInputs("/dev/null", {}, pictures, nullptr));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(OutputSparesInputs(existing, {}, pictures, nullptr));
  EXPECT_EQ(asked, 1);
}

// Pictures are mostly told apart by their folder and name; every way a
// picture can still be the output file must be found.
TEST(OutputSparesInputs, FindsThePictureThatIsTheOutputByAnyWay) {
  TempDir dir;
  const std::string real = dir.Write("real/b.bmp", "BM");
  dir.Write("real/c.txt", "not a picture of the list\n");
  const std::string pointed = dir.Write("pointed.txt", "earlier\n");
  ASSERT_EQ(symlink("real", (dir / "linkdir").c_str()), 0);
  ASSERT_EQ(symlink("pointed.txt", (dir / "pointer.bmp").c_str()), 0);
  ASSERT_EQ(symlink("real/b.bmp", (dir / "out-link.txt").c_str()), 0);
  dir.Write("real/d.bmp", "BM");
  ASSERT_EQ(link((dir / "real/d.bmp").c_str(), (dir / "d-hard.txt").c_str()), 0);
  const std::vector<std::string> pictures = {dir / "linkdir/b.bmp", dir / "pointer.bmp",
                                             dir / "real/d.bmp"};
  struct Case {
    std::string output;
    std::string picture;  // empty: accepted
  };
  const Case cases[] = {
      {real, dir / "linkdir/b.bmp"},                  // through a linked folder
      {dir / "out-link.txt", dir / "linkdir/b.bmp"},  // an output that is a link
      {pointed, dir / "pointer.bmp"},                 // a picture that is a link
      {dir / "d-hard.txt", dir / "real/d.bmp"},       // a second hard link
      {dir / "real/c.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    std::string error;
    EXPECT_EQ(OutputSparesInputs(
                  c.output, {}, [&] { return pictures; }, &error),
              c.picture.empty());
    if (!c.picture.empty()) {
      EXPECT_EQ(error, "\"" + c.output + "\": it is also the picture \"" + c.picture +
                           "\", which this run reads");
    }
  }
}

}  // namespace
