// classify's command line, end to end through the built program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/classify/image_set.h"
#include "tests/support/expected_help_texts.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// The program ends its help text with one more line end.
const std::string kHelp = std::string(kClassifyHelp) + "\n";

// One run of the program: its arguments, its exact standard output and its exit status. Standard
// error must stay empty in these cases.
struct CommandLineCase {
  std::vector<std::string> args;
  std::string out;
  int status;
};

// Parser messages go to standard output, and the status tells their kind: 1 unknown option, 2
// missing value, 4 misplaced, 8 malformed group, 16 missing required option, 32 help. Help wins
// over missing required options, but not over an error met before it: "-x -h" gives 1.
TEST(ClassifyProgram, AnswersItsCommandLine) {
  // Starts with the quote that closes the option's name, so each case puts its own option in
  // front.
  const std::string misplaced = "' detected. All option have to be BEFORE the first argument\n";
  // An option is not taken as another's value, so "-d -t" lacks a value. "-5" and "-" count as
  // plain arguments: after "extra" they are not misplaced, unlike "--train".
  const CommandLineCase cases[] = {
      {{"-h"}, kHelp, 32},
      {{"--help"}, kHelp, 32},
      {{"-d", "a", "-m", "b", "--help"}, kHelp, 32},
      {{"-th"}, kHelp, 32},
      // The options that tune the training do not show in the help.
      {{"-c", "0.5", "--search_cost", "-h"}, kHelp, 32},
      {{"-d", "a", "-m", "b", "-t", "--cost"}, "Missing required value for option: 'cost'\n", 2},
      {{}, "Required option missing: '-d, --data_set'\n", 16},
      {{"-m", "m.bin"}, "Required option missing: '-d, --data_set'\n", 16},
      {{"-d", "a.txt"}, "Required option missing: '-m, --model'\n", 16},
      {{"--h"}, "Unknown option: '-'\n", 1},
      {{"-x", "-h"}, "Unknown option: 'x'\n", 1},
      {{"--model=", "-d", "a.txt"}, "Unknown option: 'model='\n", 1},
      {{"-d", "a.txt", "--model"}, "Missing required value for option: 'model'\n", 2},
      {{"-d", "-t", "-m", "m.bin"}, "Missing required value for option: 'd'\n", 2},
      {{"-d", "a", "-m", "b", "extra", "--train"}, "Misplaced option '--train" + misplaced, 4},
      {{"-d", "a", "-m", "b", "extra", "-h"}, "Misplaced option '-h" + misplaced, 4},
      {{"-dm=x"}, "Malformed short-options: 'dm'\n", 8},
      // Options only, or with plain arguments: nothing to do, nothing read.
      {{"--data_set", "a", "--model", "b"}, "", 0},
      {{"-d", "a", "-m", "b", "extra", "-5", "-"}, "", 0},
      {{"-d=a", "--model=b", "--predicted_labels", "c"}, "", 0},
  };
  for (const CommandLineCase& c : cases) {
    ProgramRun run = RunProgram(CLASSIFY_PROGRAM, c.args);
    std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(run.out, c.out) << shown;
    EXPECT_EQ(run.err, "") << shown;
    EXPECT_EQ(run.status, c.status) << shown;
  }
}

// Neither a nor b exists in the folder, yet the message is about the option: it is checked before
// the files matter. "-pm b" groups a flag with an option that takes the next argument.
TEST(ClassifyProgram, PredictWithoutPredictionsPathIsRefused) {
  TempDir dir;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--data_set", "a", "--model", "b", "--predict"}, {"-d", "a", "-pm", "b"}}) {
    ProgramRun run = RunProgram(CLASSIFY_PROGRAM, args, dir.path());
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error! Option --predicted_labels not found!\n");
    EXPECT_EQ(run.status, 1);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ClassifyProgram, StoppedWorkflowEndsWithStatusOneAndALine) {
  TempDir dir;
  ProgramRun run =
      RunProgram(CLASSIFY_PROGRAM, {"-d", "missing.txt", "-m", "model.txt", "-t"}, dir.path());
  EXPECT_EQ(run.status, 1);
  // A position of 0 means that the text begins with "Error! "; the rest of the message is left
  // open.
  EXPECT_EQ(run.err.rfind("Error! ", 0), 0u) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "model.txt"));
}

// LIBLINEAR prints its progress through C stdio, past std::cout; a lost line
// of it is a failed run all the same.
TEST(ClassifyProgram, TrainingOutputThatCannotBeWrittenIsAFailure) {
  TempDir dir;
  const workflows_test::ImageSet set = workflows_test::WriteStripes(dir, "set", {1, 2}, 3);
  dir.Write("set/train.txt", workflows_test::ListText(set));
  // Writes to /dev/full fail as on a full disk. The shell takes the argument after the command as
  // $0, and exec puts the program in the shell's place, so the status is the program's own.
  ProgramRun run = RunProgram(
      "/bin/sh",
      {"-c", "exec \"$0\" -d set/train.txt -m model.txt -t >/dev/full", CLASSIFY_PROGRAM},
      dir.path());
  EXPECT_EQ(run.err, "Error! Could not write to standard output.\n");
  EXPECT_EQ(run.status, 1);
}

TEST(ClassifyProgram, OddArgumentsNeverCrash) {
  // The long arguments stay below Linux's limit of 131072 bytes for one argument; beyond it the
  // program could not be started at all.
  const std::vector<std::vector<std::string>> cases = {
      {""},
      {"-"},
      {"--"},
      {"---"},
      {"-="},
      {"--="},
      {"-=x"},
      {"--=x"},
      {"-d", ""},
      {"-d", "a", "-m", ""},
      {"\xff\xfe", "-\xc3\xa9"},
      {"--" + std::string(100000, 'x')},
      {"-d", std::string(100000, '/'), "-m", "b"},
      {"-1"},
      {"-d", "-5", "-m", "-"},
      {"-dmtpl"},
      {"-h="},
      {"--help=x"},
  };
  for (const auto& args : cases) {
    ProgramRun run = RunProgram(CLASSIFY_PROGRAM, args);
    // Only the range is checked, as the cases end in different ways. The highest status in the
    // command line cases above is 32, so a bound of 64 leaves room for them.
    EXPECT_LT(run.status, 64) << testing::PrintToString(args);
    EXPECT_GE(run.status, 0) << testing::PrintToString(args);
    // Sanitizer builds report faults on standard error.
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    // The undefined behaviour sanitizer by default reports and runs on, so the status alone would
    // not show it.
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
  }
}

}  // namespace
