// evaluate, end to end through the built program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/expected_help_texts.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

using namespace std::string_literals;

namespace {

// The program ends its help text with one more line end.
const std::string kHelp = std::string(kEvaluateHelp) + "\n";

// Arguments with the exact standard output and exit status they must give; the test also wants
// standard error empty.
struct CommandLineCase {
  std::vector<std::string> args;
  std::string out;
  int status;
};

// Both -g and -p are required, and no case here gives both properly, so each run ends in the
// parser. Help is answered even with -p missing and a ground truth file that does not exist. In
// the misplaced case the plain argument x ends the options, which makes the later -p an error.
TEST(EvaluateProgram, AnswersItsCommandLine) {
  const CommandLineCase cases[] = {
      {{"-h"}, kHelp, 32},
      {{"-g", "missing.txt", "--help"}, kHelp, 32},
      {{}, "Required option missing: '-g, --gt_labels'\n", 16},
      {{"-g", "a"}, "Required option missing: '-p, --predicted_labels'\n", 16},
      {{"-x"}, "Unknown option: 'x'\n", 1},
      {{"-g"}, "Missing required value for option: 'g'\n", 2},
      {{"-g", "a", "x", "-p", "b"},
       "Misplaced option '-p' detected. All option have to be BEFORE the first argument\n",
       4},
      {{"-gp=x"}, "Malformed short-options: 'gp'\n", 8},
  };
  for (const CommandLineCase& c : cases) {
    ProgramRun run = RunProgram(EVALUATE_PROGRAM, c.args);
    std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(run.out, c.out) << shown;
    EXPECT_EQ(run.err, "") << shown;
    EXPECT_EQ(run.status, c.status) << shown;
  }
}

// Ground truth and predictions as file contents; a null file is not written.
struct CompareCase {
  // Names the case when an expectation fails.
  const char* what;
  const char* ground_truth;
  const char* predicted;
  std::string out;
  int status;
};

// Errors of the comparison are expected on standard output, with status 1 and nothing on standard
// error. A missing file counts like an empty one: two of them make an empty dataset, one against a
// filled file a different number of samples.
TEST(EvaluateProgram, PrintsPrecisionOrAnErrorWithItsStatus) {
  const std::string different =
      "Error! Files with predicted and ground truth labels have different number of samples.\n";
  // In "two of three" c and a match and b does not: 2 / 3, shown with six digits, whatever the
  // order of the lines. In "duplicate path" the ground truth has three lines but two paths, which
  // equals the two predictions, and a counts with its later label 3. In "absent path" the counts
  // agree, so the paths are looked up; the message names d, the first in sorted order, although z
  // stands earlier in the file.
  const CompareCase cases[] = {
      {"both missing", nullptr, nullptr, "Error! Dataset is empty.", 1},
      {"both empty", "", "\n", "Error! Dataset is empty.", 1},
      {"predictions missing", "a 1\n", nullptr, different, 1},
      {"ground truth empty", "", "a 1\n", different, 1},
      {"two of three", "a 1\nb 2\nc 3\n", "c 3\na 1\nb 5\n", "Precision: 0.666667\n", 0},
      {"all", "a 1\nb 2\nc 3\n", "a 1 b 2 c 3", "Precision: 1\n", 0},
      {"none", "a 1\nb 2\nc 3\n", "a 0\nb 0\nc 0\n", "Precision: 0\n", 0},
      {"duplicate path, later label", "a 1\nb 2\na 3\n", "a 3\nb 2\n", "Precision: 1\n", 0},
      {"absent path", "a 1\nb 2\nc 3\n", "a 1\nz 2\nd 3\n",
       "Error! File d has no ground truth label.\n", 1},
  };
  for (const CompareCase& c : cases) {
    // A new folder for each case, so that a file left unwritten is really absent and not the
    // previous case's.
    TempDir dir;
    if (c.ground_truth != nullptr) dir.Write("gt.txt", c.ground_truth);
    if (c.predicted != nullptr) dir.Write("pred.txt", c.predicted);
    ProgramRun run = RunProgram(EVALUATE_PROGRAM, {"-g", "gt.txt", "-p", "pred.txt"}, dir.path());
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    EXPECT_EQ(run.status, c.status) << c.what;
  }
}

TEST(EvaluateProgram, PairsPathsThroughTheListsFolders) {
  // classify writes predictions with the data set list's folder in front of
  // every name; evaluate adds the predictions file's own folder.
  TempDir dir;
  // The ground truth names become data/a.bmp and data/b.bmp. The pred.txt in the working folder
  // already has these names, and one of its two labels is right: 0.5.
  dir.Write("data/gt.txt", "a.bmp 1\nb.bmp 2\n");
  dir.Write("pred.txt", "data/a.bmp 1\ndata/b.bmp 0\n");
  dir.Write("out/pred.txt", "data/a.bmp 1\ndata/b.bmp 2\n");
  ProgramRun here =
      RunProgram(EVALUATE_PROGRAM, {"--gt_labels", "data/gt.txt", "--predicted_labels", "pred.txt"},
                 dir.path());
  EXPECT_EQ(here.out, "Precision: 0.5\n");
  EXPECT_EQ(here.status, 0);
  // These labels are all right, but the names become out/data/a.bmp and out/data/b.bmp, which the
  // ground truth lacks. The run also covers values joined to short options by "=".
  ProgramRun elsewhere =
      RunProgram(EVALUATE_PROGRAM, {"-g=data/gt.txt", "-p=out/pred.txt"}, dir.path());
  EXPECT_EQ(elsewhere.out, "Error! File out/data/a.bmp has no ground truth label.\n");
  EXPECT_EQ(elsewhere.status, 1);
}

TEST(EvaluateProgram, TruncatedListWarnsOnStandardErrorOnly) {
  TempDir dir;
  dir.Write("gt.txt", "a 1\nb two\nc 3\n");
  dir.Write("pred.txt", "a 1\nb 0\n");
  ProgramRun run = RunProgram(EVALUATE_PROGRAM, {"-g", "gt.txt", "-p", "pred.txt"}, dir.path());
  EXPECT_EQ(run.out, "Precision: 1\n");
  EXPECT_NE(run.err.find("\"gt.txt\", line 2: the label of entry \"b\" is not a number"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.status, 0);
}

TEST(EvaluateProgram, PrecisionThatCannotBeWrittenIsAFailure) {
  TempDir dir;
  dir.Write("list.txt", "a 1\n");
  // The same list serves as both files, so the comparison itself succeeds and only the failed
  // write to /dev/full can cause status 1.
  ProgramRun run = RunProgram(
      "/bin/sh",
      {"-c", std::string("exec \"$0\" -g list.txt -p list.txt >/dev/full"), EVALUATE_PROGRAM},
      dir.path());
  EXPECT_EQ(run.err, "Error! Could not write to standard output.\n");
  EXPECT_EQ(run.status, 1);
}

TEST(EvaluateProgram, OddListsAndArgumentsNeverCrash) {
  TempDir dir;
  // The s suffix keeps the whole literal; as a plain C string it would end at its first byte, the
  // zero, and the file would be empty.
  dir.Write("binary.txt", "\0\xff\x01 \x80\n-\n+"s);
  // Empty paths, folders in place of files, bytes that are not text and a name too long to open;
  // the last cases break off in the parser.
  const std::vector<std::vector<std::string>> cases = {
      {"-g", "", "-p", ""},
      {"-g", ".", "-p", "/"},
      {"-g", "binary.txt", "-p", "binary.txt"},
      {"-g", "/dev/null", "-p", "binary.txt"},
      {"-g", std::string(100000, 'x'), "-p", "-"},
      {"", "-", "--"},
      {"\xff", "--\xfe"},
      {"-g", "-p"},
      {"-pg"},
  };
  for (const auto& args : cases) {
    ProgramRun run = RunProgram(EVALUATE_PROGRAM, args, dir.path());
    // Any status from 0 to 63 will do, since these runs may end in a precision, a comparison error
    // or a parser error.
    EXPECT_LT(run.status, 64) << testing::PrintToString(args);
    EXPECT_GE(run.status, 0) << testing::PrintToString(args);
    // Sanitizer builds report faults on standard error.
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    // Undefined behaviour reports carry these words and by default do not stop the program, so
    // they must be looked for in the text.
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
  }
}

}  // namespace
