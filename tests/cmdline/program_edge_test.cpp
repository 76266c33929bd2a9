// The edge every program's main goes through.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "cmdline/classify_command_line.h"
#include "cmdline/program_edge.h"
#include "tests/support/expected_help_texts.h"

using namespace CommandLineProcessing;

namespace {

struct ParseCase {
  std::vector<const char*> argv;
  int status;
  std::string out;
};

TEST(ParseOrReport, ReportsEveryRefusalOnStandardOutputWithALineEnd) {
  const ParseCase cases[] = {
      {{"classify", "-d", "a", "-m", "b"}, ParseOk, ""},
      {{"classify"}, ParseRequiredOptionMissing, "Required option missing: '-d, --data_set'\n"},
      {{"classify", "-x"}, ParseUnknownOption, "Unknown option: 'x'\n"},
      {{"classify", "--help"}, ParseHelpRequested, std::string(kClassifyHelp) + "\n"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.out);
    ArgvParser parser;
    DefineClassifyOptions(parser);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseOrReport(parser, static_cast<int>(c.argv.size()), c.argv.data()), c.status);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
  }
}

struct GuardCase {
  const char* what;
  std::function<int()> body;
  int status;
  std::string err;
};

TEST(GuardedMain, NoExceptionEscapesAndEachSaysWhatHappened) {
  const std::string memory = "Error! The run stopped: not enough memory.\n";
  const GuardCase cases[] = {
      {"status passes through", [] { return 7; }, 7, ""},
      {"text payload", []() -> int { throw std::string("Out of bounds. Operator ()."); }, 1,
       "Error! The run stopped: Out of bounds. Operator ().\n"},
      {"standard exception", []() -> int { throw std::runtime_error("Cannot train: no list"); }, 1,
       "Error! Cannot train: no list\n"},
      {"failed allocation", []() -> int { throw std::bad_alloc(); }, 1, memory},
      {"failed array allocation", []() -> int { throw std::bad_array_new_length(); }, 1, memory},
      // What the feature extraction throws on after a failed allocation.
      {"bare exception", []() -> int { throw std::exception(std::bad_alloc()); }, 1, memory},
      {"anything else", []() -> int { throw 42; }, 1,
       "Error! The run stopped on an unknown error.\n"},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GuardedMain(c.body), c.status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
  }
}

TEST(ReportFailure, OneLineOnStandardErrorAndStatusOne) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReportFailure("Option --predicted_labels not found!"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error! Option --predicted_labels not found!\n");
}

}  // namespace
