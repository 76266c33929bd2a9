// The edge every program's main goes through.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "cmdline/classify/classify_command_line.h"
#include "cmdline/program_edge.h"
#include "tests/support/child_process.h"
#include "tests/support/expected_help_texts.h"
#include "tests/support/standard_output.h"

using namespace CommandLineProcessing;

namespace {

struct ParseCase {
  // These lists have no terminating null, so the count passed along has to be exact.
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
    // Starts at a value that no case expects, so a body that never ran is noticed.
    int status = -1;
    // The status leaves the captured body by reference, because StandardOutputOf returns the text.
    const std::string out = StandardOutputOf(
        [&] { status = ParseOrReport(parser, static_cast<int>(c.argv.size()), c.argv.data()); });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out, c.out);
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
  // A throwing lambda states its int result, since a deduced void would not fit
  // std::function<int()>. bad_array_new_length derives from bad_alloc and shares its message. In
  // the bare exception case, copying bad_alloc into std::exception slices it, so the thrown object
  // no longer has the bad_alloc type, yet the memory message is still expected.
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

// Each closed standard descriptor, alone or with others, is /dev/null
// afterwards, and a file opened later never takes its place.
TEST(KeepStandardDescriptorsOpen, ClosedOnesBecomeDevNull) {
  struct stat null_device;
  ASSERT_EQ(stat("/dev/null", &null_device), 0);
  // Bit n of closed stands for descriptor n: 5 is binary 101 and closes 0 and 2.
  for (int closed = 1; closed < 8; ++closed) {  // every non-empty set of 0, 1 and 2
    SCOPED_TRACE(closed);
    // The closing happens in the body given to InChild, so that the test's own descriptors stay
    // open. Its return value tells which check failed: 1 for a descriptor that is still closed, 2
    // for a reopened one that is not /dev/null, 3 for a later open that fails or lands on 0, 1 or
    // 2.
    const int status = InChild([&] {
      for (int fd = 0; fd <= 2; ++fd) {
        if ((closed & (1 << fd)) != 0) close(fd);
      }
      KeepStandardDescriptorsOpen();
      for (int fd = 0; fd <= 2; ++fd) {
        struct stat status;
        if (fstat(fd, &status) != 0) return 1;
        // Descriptors that were left open only have to be open still; the device number is
        // compared for the closed ones.
        if ((closed & (1 << fd)) != 0 && status.st_rdev != null_device.st_rdev) return 2;
      }
      // open returns the lowest free number, so a result above 2 proves that 0 to 2 are taken.
      const int opened = open("/dev/null", O_RDONLY);
      return opened > 2 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
