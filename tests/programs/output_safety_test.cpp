// What the programs' output files may never do, end to end: take the place
// of a file the run reads, of standard output or error, or of anything when
// the run is stopped; and what they still do on a machine without /proc.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/classify/image_set.h"
#include "tests/support/child_process.h"
#include "tests/support/mount_namespace.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every file below the folder with its content, to see that nothing changed.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder);
    files.emplace_back(
        name, entry.is_regular_file() && !entry.is_symlink() ? ReadFile(entry.path()) : "");
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A training set with its list, a model trained on it, the report's lists
// and names, and a picture that cannot be read (so that reading warns).
class OutputSafety : public testing::Test {
 protected:
  void SetUp() override {
    const workflows_test::ImageSet set = workflows_test::WriteStripes(dir_, "set", {1, 2}, 3);
    dir_.Write("set/list.txt", workflows_test::ListText(set));
    ASSERT_EQ(Run(CLASSIFY_PROGRAM, {"-d", "set/list.txt", "-m", "trained.txt", "-t"}).status, 0);
    model_ = ReadFile(dir_ / "trained.txt");
    dir_.Write("warns/list.txt", workflows_test::ListText(set) + "img/missing.bmp 2\n");
    fs::create_directory_symlink("../set/img", dir_ / "warns/img");
    dir_.Write("gt.txt", "set/img/c0_0.bmp 1\nset/img/c1_0.bmp 2\n");
    dir_.Write("pred.txt", "set/img/c0_0.bmp 1\nset/img/c1_0.bmp 1\n");
    dir_.Write("names.txt", "1 one\n2 two\n");
  }

  ProgramRun Run(const std::string& program, const std::vector<std::string>& args,
                 const std::function<bool()>& before_exec = {}) {
    return RunProgram(program, args, dir_.path(), before_exec);
  }

  TempDir dir_;
  std::string model_;
};

// An output that names an input of the same run, by the same name, through a
// link or as a hard link, is refused before any work: status 1, one line
// naming both, nothing written or changed.
TEST_F(OutputSafety, OutputThatIsAnInputOfTheRunIsRefusedBeforeAnyWork) {
  ASSERT_EQ(symlink("set/list.txt", (dir_ / "list-link.txt").c_str()), 0);
  ASSERT_EQ(link((dir_ / "set/img/c1_2.bmp").c_str(), (dir_ / "picture-link.bmp").c_str()), 0);
  ASSERT_EQ(link((dir_ / "trained.txt").c_str(), (dir_ / "model-link.txt").c_str()), 0);
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string error;
  };
  const std::string classify = CLASSIFY_PROGRAM;
  const std::string features = FEATURES_PROGRAM;
  const std::string report = REPORT_PROGRAM;
  const std::string list_as = "it is also the data set list \"set/list.txt\", which this run reads";
  const Case cases[] = {
      {classify,
       {"-t", "-d", "set/list.txt", "-m", "set/list.txt"},
       "Cannot write the model file \"set/list.txt\": " + list_as},
      {classify,
       {"-t", "-d", "set/list.txt", "-m", "list-link.txt"},
       "Cannot write the model file \"list-link.txt\": " + list_as},
      {classify,
       {"-t", "-d", "set/list.txt", "-m", "picture-link.bmp"},
       "Cannot write the model file \"picture-link.bmp\": it is also the picture "
       "\"set/img/c1_2.bmp\", which this run reads"},
      {classify,
       {"-p", "-d", "set/list.txt", "-m", "trained.txt", "-l", "list-link.txt"},
       "Cannot write the predictions file \"list-link.txt\": " + list_as},
      {classify,
       {"-p", "-d", "set/list.txt", "-m", "trained.txt", "-l", "model-link.txt"},
       "Cannot write the predictions file \"model-link.txt\": it is also the model file "
       "\"trained.txt\", which this run reads"},
      {classify,
       {"-t", "-p", "-d", "set/list.txt", "-m", "trained.txt", "-l", "trained.txt"},
       "Cannot write the predictions file \"trained.txt\": it is also the model file "
       "\"trained.txt\", which this run reads"},
      {classify,
       {"-t", "-p", "-d", "set/list.txt", "-m", "new-model.txt", "-l", "./new-model.txt"},
       "Cannot write the predictions file \"./new-model.txt\": it is also the model file "
       "\"new-model.txt\", which this run writes"},
      {classify,
       {"-t", "-p", "-d", "set/list.txt", "-m", "set/../new-model.txt", "-l", "new-model.txt"},
       "Cannot write the predictions file \"new-model.txt\": it is also the model file "
       "\"set/../new-model.txt\", which this run writes"},
      {classify,
       {"-p", "-d", "set/list.txt", "-m", "trained.txt", "-l", "set/img/c0_1.bmp"},
       "Cannot write the predictions file \"set/img/c0_1.bmp\": it is also the picture "
       "\"set/img/c0_1.bmp\", which this run reads"},
      {features,
       {"-d", "set/list.txt", "-o", "list-link.txt"},
       "Cannot write the feature file \"list-link.txt\": " + list_as},
      {features,
       {"-d", "set/list.txt", "-o", "picture-link.bmp"},
       "Cannot write the feature file \"picture-link.bmp\": it is also the picture "
       "\"set/img/c1_2.bmp\", which this run reads"},
      {report,
       {"-g", "gt.txt", "-p", "pred.txt", "-o", "gt.txt"},
       "Cannot write the report page \"gt.txt\": it is also the ground-truth list \"gt.txt\", "
       "which this run reads"},
      {report,
       {"-g", "gt.txt", "-p", "pred.txt", "-o", "pred.txt"},
       "Cannot write the report page \"pred.txt\": it is also the predictions file "
       "\"pred.txt\", which this run reads"},
      {report,
       {"-g", "gt.txt", "-p", "pred.txt", "-n", "names.txt", "-o", "names.txt"},
       "Cannot write the report page \"names.txt\": it is also the class names file "
       "\"names.txt\", which this run reads"},
  };
  const auto before = Snapshot(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProgramRun run = Run(c.program, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error! " + c.error + "\n");
    EXPECT_TRUE(Snapshot(dir_.path()) == before);
  }
  // A new file, or another existing one, is written as always.
  EXPECT_EQ(Run(features, {"-d", "set/list.txt", "-o", "new.txt"}).status, 0);
  EXPECT_EQ(Run(features, {"-d", "set/list.txt", "-o", "new.txt"}).status, 0);
}

// A closed standard output or error is /dev/null to the program: the file
// it writes does not take the descriptor's place and the pictures' messages.
TEST_F(OutputSafety, ClosedStandardDescriptorsKeepMessagesOutOfTheFile) {
  const ProgramRun normal = Run(FEATURES_PROGRAM, {"-d", "warns/list.txt", "-o", "normal.svm"});
  ASSERT_EQ(normal.status, 0);
  ASSERT_NE(normal.out, "");  // the missing picture warns
  const std::string vectors = ReadFile(dir_ / "normal.svm");
  for (int closed : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE(closed);
    const ProgramRun run = Run(FEATURES_PROGRAM, {"-d", "warns/list.txt", "-o", "f.svm"},
                               [closed] { return close(closed) == 0; });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(ReadFile(dir_ / "f.svm") == vectors);
  }
}

// With its vectors on standard output by name, features sends the messages
// to standard error, as it does without -o; standard error by any name is
// written through descriptor 2, appending where it appends.
TEST_F(OutputSafety, StandardStreamsByNameKeepTheirRoles) {
  const ProgramRun plain = Run(FEATURES_PROGRAM, {"-d", "warns/list.txt"});
  ASSERT_EQ(plain.status, 0);
  for (const char* path : {"/dev/stdout", "/dev/fd/1"}) {
    SCOPED_TRACE(path);
    const ProgramRun run = Run(FEATURES_PROGRAM, {"-d", "warns/list.txt", "-o", path});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out == plain.out);
    EXPECT_TRUE(run.err == plain.err);
  }
  for (const char* path : {"/dev/stderr", "/dev/fd/2"}) {
    SCOPED_TRACE(path);
    const std::string log = dir_.Write("log.txt", "earlier\n");
    const ProgramRun run = Run(
        CLASSIFY_PROGRAM, {"-p", "-d", "set/list.txt", "-m", "trained.txt", "-l", path}, [&log] {
          const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
          return fd >= 0 && dup2(fd, STDERR_FILENO) == STDERR_FILENO;
        });
    EXPECT_EQ(run.status, 0);
    const std::string written = ReadFile(log);
    EXPECT_EQ(written.rfind("earlier\n", 0), 0u) << written;
    EXPECT_NE(written.find("set/img/c0_0.bmp 1\n"), std::string::npos) << written;
  }
}

// Runs with the named temporary forced (no unnamed files) and sig raised the
// moment it is made, ignored at start when ignored is set.
std::function<bool()> NamedTemporaryAndSignal(int signal_number, bool ignored) {
  return [signal_number, ignored] {
    WithoutCoreDumps();
    if (ignored) signal(signal_number, SIG_IGN);
    // A sanitizer's runtime wants to be loaded first; the shim comes first.
    return setenv("LD_PRELOAD", REFUSE_UNNAMED_FILES_LIBRARY, 1) == 0 &&
           setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1) == 0 &&
           setenv("RAISE_ON_NAMED_FILE", std::to_string(signal_number).c_str(), 1) == 0;
  };
}

// Where the file system has no unnamed files, a stopping signal removes the
// named temporary and ends the run as it would have; a signal the caller
// ignores stays ignored through every output of the run.
TEST_F(OutputSafety, NamedTemporaryGoesWithTheSignalAndIgnoredSignalsStayIgnored) {
  dir_.Write("f.svm", "earlier\n");
  const ProgramRun expected = Run(FEATURES_PROGRAM, {"-d", "set/list.txt", "-o", "expected.svm"});
  ASSERT_EQ(expected.status, 0);
  const std::string vectors = ReadFile(dir_ / "expected.svm");
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    const auto before = Snapshot(dir_.path());
    const ProgramRun stopped = Run(FEATURES_PROGRAM, {"-d", "set/list.txt", "-o", "f.svm"},
                                   NamedTemporaryAndSignal(signal_number, false));
    EXPECT_EQ(stopped.status, 128 + signal_number) << stopped.err;
    EXPECT_TRUE(Snapshot(dir_.path()) == before);

    const ProgramRun ignored =
        Run(CLASSIFY_PROGRAM,
            {"-t", "-p", "-d", "set/list.txt", "-m", "model.txt", "-l", "predictions.txt"},
            NamedTemporaryAndSignal(signal_number, true));
    EXPECT_EQ(ignored.status, 0) << ignored.err;
    EXPECT_TRUE(ReadFile(dir_ / "model.txt") == model_);
    EXPECT_FALSE(ReadFile(dir_ / "predictions.txt").empty());
    fs::remove(dir_ / "model.txt");
    fs::remove(dir_ / "predictions.txt");
    EXPECT_TRUE(Snapshot(dir_.path()) == before);
  }
}

// Without /proc (a chroot, a minimal container) every output is written as
// with it, and nothing is left beside it.
TEST_F(OutputSafety, OutputsAreWrittenWithoutProc) {
  if (SkipWithoutNamespaces()) GTEST_SKIP() << "this machine allows no mount namespace";
  const ProgramRun features = Run(FEATURES_PROGRAM, {"-d", "set/list.txt", "-o", "expected.svm"});
  ASSERT_EQ(features.status, 0);
  const auto without_proc = [] {
    // A sanitizer's runtime reads its options from /proc/self/environ, and
    // its leak check needs the rest of /proc: in a sanitized build the empty
    // /proc gets that one file, which turns the check off (the other tests
    // run it). The programs find no /proc/self/fd all the same.
    const std::string options("ASAN_OPTIONS=detect_leaks=0", sizeof "ASAN_OPTIONS=detect_leaks=0");
    return EnterMountNamespaceWithoutProc() && mkdir("/proc/self", 0755) == 0 &&
           test_support::WriteText("/proc/self/environ", options, true);
  };
  const auto before = Snapshot(dir_.path());
  for (int round = 0; round < 2; ++round) {  // new files, then replaced ones
    SCOPED_TRACE(round);
    const ProgramRun train =
        Run(CLASSIFY_PROGRAM, {"-t", "-d", "set/list.txt", "-m", "model.txt"}, without_proc);
    EXPECT_EQ(train.status, 0) << train.err;
    EXPECT_TRUE(ReadFile(dir_ / "model.txt") == model_);
    const ProgramRun to_output =
        Run(CLASSIFY_PROGRAM, {"-t", "-d", "set/list.txt", "-m", "/dev/stdout"}, without_proc);
    EXPECT_EQ(to_output.status, 0) << to_output.err;
    EXPECT_NE(to_output.out.find(model_), std::string::npos);
    const ProgramRun exported =
        Run(FEATURES_PROGRAM, {"-d", "set/list.txt", "-o", "f.svm"}, without_proc);
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(ReadFile(dir_ / "f.svm") == ReadFile(dir_ / "expected.svm"));
    const ProgramRun page =
        Run(REPORT_PROGRAM, {"-g", "gt.txt", "-p", "pred.txt", "-o", "page.html"}, without_proc);
    EXPECT_EQ(page.status, 0) << page.err;
  }
  auto after = Snapshot(dir_.path());
  const auto written = [](const auto& file) {
    return file.first == "model.txt" || file.first == "f.svm" || file.first == "page.html";
  };
  after.erase(std::remove_if(after.begin(), after.end(), written), after.end());
  EXPECT_TRUE(after == before);
}

}  // namespace
