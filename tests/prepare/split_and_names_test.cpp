#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "pictures/data_set/data_set_lists.h"
#include "pictures/data_set/distinct_names.h"
#include "pictures/data_set/stable_split.h"
#include "pictures/data_set/written_names.h"

namespace {

TEST(Fnv1a64, GivesThePublishedValues) {
  EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
}

TEST(ChooseTestPictures, FollowsTheShareForEachPictureAlone) {
  struct Case {
    std::vector<double> positions;
    double share;
    std::vector<bool> test;
  };
  const Case cases[] = {
      {{0.1, 0.5, 0.9}, 0.2, {true, false, false}},
      {{0.1, 0.15, 0.9}, 0.2, {true, true, false}},
      // None below the share, or all: no picture is moved to fill a list.
      {{0.7, 0.5, 0.9}, 0.2, {false, false, false}},
      {{0.1, 0.05, 0.15}, 0.2, {true, true, true}},
      {{0.01}, 0.5, {true}},
      // A share of 0 tests nothing, even a position of 0.
      {{0.0, 0.02}, 0.0, {false, false}},
      {{}, 0.3, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseTestPictures(c.positions, c.share), c.test);
}

TEST(ChooseTestPictures, APictureAddedToASmallClassMovesNoneOfTheOthers) {
  // Classes of one to five pictures, each grown by one: the pictures there
  // before keep their lists, whatever the new one's position.
  for (int cls = 0; cls < 200; ++cls) {
    std::vector<double> positions;
    std::vector<bool> before;
    for (int n = 0; n < 6; ++n) {
      positions.push_back(
          SplitPosition("c" + std::to_string(cls) + "/" + std::to_string(n) + ".png"));
      const std::vector<bool> after = ChooseTestPictures(positions, 0.3);
      ASSERT_EQ(std::vector<bool>(after.begin(), after.begin() + n), before) << cls << " " << n;
      before = after;
    }
  }
}

TEST(ChooseTestPictures, AddedPicturesMoveNoneOfTheOthers) {
  std::vector<double> positions;
  for (int i = 0; i < 50; ++i)
    positions.push_back(SplitPosition("cat/" + std::to_string(i) + ".png"));
  const std::vector<bool> before = ChooseTestPictures(positions, 0.3);
  for (int i = 50; i < 80; ++i)
    positions.push_back(SplitPosition("cat/" + std::to_string(i) + ".png"));
  const std::vector<bool> after = ChooseTestPictures(positions, 0.3);
  EXPECT_EQ(std::vector<bool>(after.begin(), after.begin() + 50), before);
  // And the share is roughly kept.
  const auto tests = std::count(after.begin(), after.end(), true);
  EXPECT_GT(tests, 10);
  EXPECT_LT(tests, 40);
}

TEST(SafeName, KeepsWhatIsSafeAndReplacesTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"cat", "cat"},
      {"ankle boot", "ankle_boot"},
      {"a\tb\nc\r", "a_b_c_"},
      {"x/y\\z\"'", "x_y_z__"},
      {"ma-tu+v.1", "ma-tu+v.1"},
      {".hidden", "_.hidden"},
      {"-n", "_-n"},
      {"", "_"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& [text, safe] : cases) EXPECT_EQ(SafeName(text), safe) << text;
  // Long names are cut, never inside a UTF-8 sequence.
  const std::string long_name = std::string(95, 'a') + "\xc3\xa9" + "b";
  EXPECT_EQ(SafeName(long_name), std::string(95, 'a'));
  EXPECT_EQ(SafeName(std::string(95, 'a') + "\x80\x80"), std::string(95, 'a') + "_");
}

TEST(SafeName, KeepsWellFormedUtf8AndReplacesEachByteOfNoSequence) {
  const std::pair<std::string, std::string> cases[] = {
      // Well-formed, at the edges of each length and around the surrogates.
      {"\xc2\x80\xdf\xbf", "\xc2\x80\xdf\xbf"},
      {"\xe0\xa0\x80\xe2\x82\xac", "\xe0\xa0\x80\xe2\x82\xac"},
      {"\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf", "\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf"},
      {"\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
       "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
      // Overlong forms.
      {"\xc0\xaf\xc1\xbf", "____"},
      {"\xe0\x80\xaf", "___"},
      {"\xe0\x9f\xbf", "___"},
      {"\xf0\x80\x80\xaf", "____"},
      {"\xf0\x8f\xbf\xbf", "____"},
      // Stray continuation bytes, and Latin-1 text.
      {"a\x80z\xbf", "a_z_"},
      {"caf\xe9", "caf_"},
      {"\xc3\xa9\xa9", "\xc3\xa9_"},
      // Cut sequences, at the end or before another character.
      {"a\xc3", "a_"},
      {"\xe2\x82", "__"},
      {"\xe2\x82z", "__z"},
      {"\xf0\x9f\x98", "___"},
      {"\xf0\x9f\x98\xc3\xa9", "___\xc3\xa9"},
      // Surrogates.
      {"\xed\xa0\x80", "___"},
      {"\xed\xbf\xbf", "___"},
      // Beyond U+10FFFF, and bytes that begin no sequence.
      {"\xf4\x90\x80\x80", "____"},
      {"\xf5\x80\x80\x80", "____"},
      {"\xf8\x88\x80\x80\x80", "_____"},
      {"\xfe\xff", "__"},
  };
  for (const auto& [text, safe] : cases) {
    EXPECT_EQ(SafeName(text), safe) << testing::PrintToString(text);
  }
}

TEST(NamesFileNames, KeepTheFolderNameWhereTheNamesFileCanHoldIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ankle boot", "Ankle boot"},
      {"caf\xc3\xa9 au lait", "caf\xc3\xa9 au lait"},
      {"two\nlines\r", "two\\x0alines\\x0d"},
      {"say \"C:\\x\"", "say \\x22C:\\x5cx\\x22"},
      {" padded ", "_padded_"},
      {std::string(201, 'x'), std::string(96, 'x')},
  };
  for (const auto& [folder, name] : cases) {
    EXPECT_EQ(NamesFileNames({folder}), std::vector<std::string>{name}) << folder;
  }
}

// Whether every name is name_start, '-' and 12 hex digits, and no two alike.
void ExpectHashedAndDistinct(const std::vector<std::string>& names, const std::string& start) {
  const std::regex hashed(std::regex_replace(start, std::regex(R"([.+*?()\[\]\\])"), R"(\$&)") +
                          "-[0-9a-f]{12}(\\.bmp)?");
  for (const std::string& name : names) EXPECT_TRUE(std::regex_match(name, hashed)) << name;
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(NamesFileNames, ClassesThatWouldShareALineAreToldApart) {
  // Escaped, "a\tb" and "a\nb" differ; blanks at the ends cannot be kept.
  EXPECT_EQ(NamesFileNames({"a\tb", "a\nb", "a_b"}),
            (std::vector<std::string>{"a\\x09b", "a\\x0ab", "a_b"}));
  ExpectHashedAndDistinct(NamesFileNames({" x", "_x"}), "_x");
}

TEST(TellApart, KeepsWhatDiffersAndNeverGivesOneNameTwice) {
  std::vector<std::string> names = {"a", "b"};
  TellApart(&names, {"x", "y"});
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  // A clash: each gets its own original's hash, the same whatever else
  // clashes with it.
  std::vector<std::string> two = {"a", "a"};
  TellApart(&two, {"x", "y"});
  ExpectHashedAndDistinct(two, "a");
  std::vector<std::string> three = {"a", "a", "a"};
  TellApart(&three, {"z", "x", "y"});
  EXPECT_EQ(three[1], two[0]);
  EXPECT_EQ(three[2], two[1]);
  // An original named like a told-apart name, and one hash shared: numbers.
  std::vector<std::string> odd = {"a", "a", two[0], two[0]};
  TellApart(&odd, {"x", "x", "p", "q"});
  EXPECT_EQ(std::set<std::string>(odd.begin(), odd.end()).size(), odd.size());
  for (const std::string& name : odd) EXPECT_EQ(name.rfind(two[0], 0), 0u) << name;
}

TEST(WrittenNames, NamesAlikeInTheirFirstHundredBytesStayApart) {
  PictureTree tree;
  tree.layout = TreeLayout::kClasses;
  tree.classes = {"c"};
  const std::string shared(100, 'n');
  for (int i = 0; i < 3000; ++i) {
    tree.files.push_back({"c/" + shared + std::to_string(i) + ".png", 0, GivenSplit::kNone});
  }
  ExpectHashedAndDistinct(WrittenNames(tree), "pictures/c/" + std::string(96, 'n'));
}

TEST(WrittenNames, ShowClassAndNameAndTellClashesApart) {
  PictureTree tree;
  tree.layout = TreeLayout::kClasses;
  tree.classes = {"dog house", "dog_house"};
  tree.files = {{"dog house/a.png", 0, GivenSplit::kNone},
                {"dog house/sub/b c.jpg", 0, GivenSplit::kNone},
                {"dog house/a.jpg", 0, GivenSplit::kNone},
                {"dog_house/a.gif", 1, GivenSplit::kNone}};
  // Two classes with one safe name: apart by the folders' names; then two
  // files of one class with one stem: apart by their paths.
  std::vector<std::string> names = WrittenNames(tree);
  const std::vector<std::string> folders = ClassFolderNames(tree.classes);
  ExpectHashedAndDistinct(folders, "dog_house");
  EXPECT_EQ(names[1], "pictures/" + folders[0] + "/sub_b_c.bmp");
  EXPECT_EQ(names[3], "pictures/" + folders[1] + "/a.bmp");
  ExpectHashedAndDistinct({names[0], names[2]}, "pictures/" + folders[0] + "/a");
  tree.layout = TreeLayout::kSplit;
  tree.classes = {"cat"};
  tree.files = {{"train/cat/1.png", 0, GivenSplit::kTrain},
                {"val/cat/1.png", 0, GivenSplit::kTest}};
  EXPECT_EQ(WrittenNames(tree),
            (std::vector<std::string>{"pictures/train/cat/1.bmp", "pictures/val/cat/1.bmp"}));
  tree.layout = TreeLayout::kFlat;
  tree.classes = {""};
  tree.files = {{"x y.png", 0, GivenSplit::kNone}};
  EXPECT_EQ(WrittenNames(tree), (std::vector<std::string>{"pictures/x_y.bmp"}));
}

}  // namespace
