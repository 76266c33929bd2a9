// features, end to end through the built program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/classify/image_set.h"
#include "tests/support/expected_help_texts.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(FeaturesProgram, AnswersItsCommandLine) {
  // Each case holds the arguments, the expected standard output and the exit status. The parser's
  // complaints count as ordinary output, so standard error must stay empty even for the refused
  // command lines.
  const std::pair<std::vector<std::string>, std::pair<std::string, int>> cases[] = {
      {{"--help"}, {std::string(kFeaturesHelp) + "\n", 32}},
      {{}, {"Required option missing: '-d, --data_set'\n", 16}},
      {{"-d"}, {"Missing required value for option: 'd'\n", 2}},
      {{"-d", "a", "b", "-o", "c"},
       {"Misplaced option '-o' detected. All option have to be BEFORE the first argument\n", 4}},
  };
  for (const auto& [args, expected] : cases) {
    ProgramRun run = RunProgram(FEATURES_PROGRAM, args);
    EXPECT_EQ(run.out, expected.first) << testing::PrintToString(args);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, expected.second);
  }
}

// Gives each test a folder of its own with a list of five entries: four pictures that can be read
// and a last one that is missing. The programs run with that folder as their working directory, so
// the tests pass relative paths.
class FeaturesExport : public testing::Test {
 protected:
  void SetUp() override {
    // Two pictures for each of the labels 1 and 2, in that order; with the missing picture's 2 the
    // labels read 1 1 2 2 2.
    const workflows_test::ImageSet set = workflows_test::WriteStripes(dir_, "data", {1, 2}, 2);
    // A picture that cannot be read counts as a blank one, after a message.
    dir_.Write("data/list.txt", workflows_test::ListText(set) + "img/missing.bmp 2\n");
  }
  TempDir dir_;
};

TEST_F(FeaturesExport, StandardOutputCarriesTheVectorsAloneAndMatchesTheFile) {
  ProgramRun to_file =
      RunProgram(FEATURES_PROGRAM, {"-d", "data/list.txt", "-o", "f.txt"}, dir_.path());
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  // The blank picture's reads beyond its single pixel warn as well.
  EXPECT_EQ(
      to_file.out.rfind("EasyBMP Error: Cannot open file data/img/missing.bmp for input.\n", 0),
      0u);
  EXPECT_EQ(to_file.err, "");
  const std::string file = ReadFile(dir_ / "f.txt");

  // Without -o the vectors take standard output, so the messages that went there in the first run
  // must now appear, unchanged, on standard error.
  ProgramRun to_output = RunProgram(FEATURES_PROGRAM, {"-d", "data/list.txt"}, dir_.path());
  ASSERT_EQ(to_output.status, 0) << to_output.err;
  EXPECT_TRUE(to_output.out == file);
  EXPECT_TRUE(to_output.err == to_file.out);

  // One line per picture in list order; the blank picture is its label alone.
  std::vector<std::string> labels;
  std::size_t begin = 0;
  // A line counts only once its newline is found, so begin reaches the file's size only if the
  // last line is ended too.
  for (std::size_t end; (end = file.find('\n', begin)) != std::string::npos; begin = end + 1) {
    const std::string line = file.substr(begin, end - begin);
    // A line without a space gives npos, and substr then takes the whole line as the label.
    labels.push_back(line.substr(0, line.find(' ')));
    // The size is read after the push, so the first four lines must hold an entry and the fifth is
    // exempt.
    if (labels.size() < 5) {
      EXPECT_NE(line.find(':'), std::string::npos) << line;
    }
  }
  EXPECT_EQ(begin, file.size());
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "1", "2", "2", "2"}));
  EXPECT_EQ(file.substr(file.size() - 3), "\n2\n");
}

TEST_F(FeaturesExport, RefusesAListWithoutEntriesOrAPictureSizeTheFeaturesCannotUse) {
  dir_.Write("data/empty.txt", "");
  ProgramRun run =
      RunProgram(FEATURES_PROGRAM, {"-d", "data/empty.txt", "-o", "f.txt"}, dir_.path());
  EXPECT_EQ(run.err,
            "Error! Cannot export: the data set list \"data/empty.txt\" is missing, unreadable or "
            "holds no entries\n");
  EXPECT_EQ(run.status, 1);
  // The refusal must not leave an output file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "f.txt"));

  // The first picture fixes the size, and 8 pixels a side is too small.
  Write24BitBmp(dir_ / "data/small.bmp", 8, 8, [](int, int) { return RGBApixel{}; });
  // Names in a list are relative to the list's own folder, so this one means data/small.bmp.
  dir_.Write("data/small.txt", "small.bmp 1\n");
  run = RunProgram(FEATURES_PROGRAM, {"-d", "data/small.txt"}, dir_.path());
  EXPECT_EQ(run.status, 1);
  // The vectors would go to standard output here, so it must be empty after a refusal.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Error! The run stopped: "), std::string::npos) << run.err;
}

}  // namespace
