// Names that reach a terminal cannot drive it: their control characters are
// escaped there, and only there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_on_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the built programs twice with the same arguments, once on a pseudo-terminal and once into
// pipes, and compares what comes out. The table-driven test feeds control characters through file
// names, an option and an output path. The help test checks that escaping leaves the line breaks
// of the programs' own text alone. On the terminal, standard output and error share one stream,
// which arrives in the run's err. A negative status from the terminal run means there was none to
// run on, and the test is skipped.
struct TerminalCase {
  const char* what;
  std::string program;
  std::vector<std::string> args;
  std::string on_terminal;  // standard output and standard error together
  std::string in_pipe;      // standard output and standard error together
};

TEST(TerminalOutput, ControlCharactersInNamesAreEscapedOnATerminalOnly) {
  TempDir dir;
  dir.Write("gt.txt", "a 1\n");
  // One entry in each list, so the counts agree and the run gets as far as looking up the
  // predicted name, which the ground truth lacks.
  dir.Write("pred.txt", "\x1b[2J 1\n");
  const TerminalCase cases[] = {
      {"evaluate's missing ground truth",
       EVALUATE_PROGRAM,
       {"-g", "gt.txt", "-p", "pred.txt"},
       "Error! File \\x1b[2J has no ground truth label.\n",
       "Error! File \x1b[2J has no ground truth label.\n"},
      {"an unknown option",
       CLASSIFY_PROGRAM,
       {"--\x1b]0;x\x07"},
       "Unknown option: '\\x1b]0;x\\x07'\n",
       "Unknown option: '\x1b]0;x\x07'\n"},
      {"a refused output",
       CLASSIFY_PROGRAM,
       {"-d", "gt.txt", "-m", "missing\x1b/model.txt", "-t"},
       "Error! Cannot write the model file \"missing\\x1b/model.txt\": No such file or directory\n",
       "Error! Cannot write the model file \"missing\\x1b/model.txt\": No such file or "
       "directory\n"},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun terminal =
        RunProgramOnTerminal(c.program, c.args, dir.path(), OutputTo::kSameTerminal);
    if (terminal.status < 0) GTEST_SKIP() << "no pseudo-terminal to run on";
    EXPECT_EQ(terminal.err, c.on_terminal);
    const ProgramRun pipe = RunProgram(c.program, c.args, dir.path());
    // Joining the two streams makes the comparison indifferent to which of them carried the
    // message.
    EXPECT_EQ(pipe.out + pipe.err, c.in_pipe);
    EXPECT_EQ(terminal.status, pipe.status);
  }
}

// The help is the program's own text: its lines are lines on a terminal too.
TEST(TerminalOutput, HelpReadsTheSameOnATerminal) {
  TempDir dir;
  for (const std::string program :
       {CLASSIFY_PROGRAM, EVALUATE_PROGRAM, FEATURES_PROGRAM, REPORT_PROGRAM}) {
    SCOPED_TRACE(program);
    const ProgramRun terminal =
        RunProgramOnTerminal(program, {"--help"}, dir.path(), OutputTo::kSameTerminal);
    if (terminal.status < 0) GTEST_SKIP() << "no pseudo-terminal to run on";
    const ProgramRun pipe = RunProgram(program, {"--help"}, dir.path());
    EXPECT_EQ(pipe.status, 32);
    EXPECT_EQ(terminal.status, 32);
    EXPECT_NE(pipe.out.find("\n-h, --help\n"), std::string::npos) << pipe.out;
    // A newline is a control character too, so escaping the help as if it were a name would show
    // up here as a difference.
    EXPECT_EQ(terminal.err, pipe.out);
  }
}

}  // namespace
