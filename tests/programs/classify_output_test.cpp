// classify's output files, end to end: the model and the predictions replace
// what was there only when complete, and never behind the user's back.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/classify/image_set.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A folder with a small training set in set/ and a model trained on it, that
// an unprivileged user may enter and write in.
class ClassifyOutput : public testing::Test {
 protected:
  void SetUp() override {
    const workflows_test::ImageSet set = workflows_test::WriteStripes(dir_, "set", {1, 2}, 3);
    dir_.Write("set/list.txt", workflows_test::ListText(set));
    ASSERT_EQ(Classify({"-d", "set/list.txt", "-m", "trained.txt", "-t"}).status, 0);
    model_ = ReadFile(dir_ / "trained.txt");
    ASSERT_FALSE(model_.empty());
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      fs::permissions(entry.path(), fs::perms::all, fs::perm_options::replace);
    }
    fs::permissions(dir_.path(), fs::perms::all, fs::perm_options::replace);
  }

  ProgramRun Classify(const std::vector<std::string>& args) {
    return RunProgram(CLASSIFY_PROGRAM, args, dir_.path());
  }
  // The same as the user nobody, for what root may do and others may not.
  // The program runs from a copy in the folder, which nobody can reach
  // wherever the build lies.
  ProgramRun ClassifyAsNobody(const std::vector<std::string>& args) {
    const std::string program = dir_ / "classify";
    if (!fs::exists(program)) fs::copy_file(CLASSIFY_PROGRAM, program);
    std::vector<std::string> command = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                        program};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram("/usr/bin/setpriv", command, dir_.path());
  }
  bool Privileged() const { return geteuid() == 0; }

  TempDir dir_;
  std::string model_;
};

// A refused output stops the run before the first image is read: nothing on
// standard output (no LIBLINEAR lines, no image messages), no model written.
TEST_F(ClassifyOutput, RefusedOutputStopsTheRunBeforeAnyWork) {
  fs::create_directories(dir_ / "folder");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"-d", "set/list.txt", "-m", "missing/model.txt", "-t"},
       "Error! Cannot write the model file \"missing/model.txt\": No such file or directory\n"},
      {{"-d", "set/list.txt", "-m", "folder", "-t"},
       "Error! Cannot write the model file \"folder\": Is a directory\n"},
      // Without the check this would load every image, then miss the model.
      {{"-d", "set/list.txt", "-m", "no_model.txt", "-p", "-l", "missing/pred.txt"},
       "Error! Cannot write the predictions file \"missing/pred.txt\": No such file or "
       "directory\n"},
      {{"-d", "set/list.txt", "-m", "model.txt", "-t", "-p", "-l", "folder"},
       "Error! Cannot write the predictions file \"folder\": Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ProgramRun run = Classify(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(fs::exists(dir_ / "model.txt"));
  }
}

// Without a predictions path the training still runs and saves its model
// before the predict mode is refused.
TEST_F(ClassifyOutput, TrainingComesBeforeTheMissingPredictionsPath) {
  ProgramRun run = Classify({"-d", "set/list.txt", "-m", "model.txt", "-t", "-p"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out, "");
  EXPECT_EQ(run.err, "Error! Option --predicted_labels not found!\n");
  EXPECT_EQ(ReadFile(dir_ / "model.txt"), model_);
}

// A write beyond the file size limit is a reported failure, not a signal
// that ends the run without a word, and the earlier model stays.
TEST_F(ClassifyOutput, OversizedModelIsReportedAndKeepsTheEarlierOne) {
  const std::string path = dir_.Write("model.txt", "earlier\n");
  ProgramRun run = RunProgram(
      "/bin/sh",
      {"-c", "ulimit -f 4 && exec \"$0\" -d set/list.txt -m model.txt -t", CLASSIFY_PROGRAM},
      dir_.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error! Cannot write the model file \"model.txt\": File too large\n");
  EXPECT_EQ(ReadFile(path), "earlier\n");
}

TEST_F(ClassifyOutput, ReplacedModelKeepsItsPermissionBits) {
  const std::string path = dir_.Write("model.txt", "old model\n");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ProgramRun run = Classify({"-d", "set/list.txt", "-m", "model.txt", "-t"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(path), model_);
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(ClassifyOutput, DanglingLinkGetsItsTargetForBothOutputs) {
  fs::create_directories(dir_ / "out");
  fs::create_symlink("out/model.txt", dir_ / "model.lnk");
  fs::create_symlink("out/pred.txt", dir_ / "pred.lnk");
  ProgramRun run =
      Classify({"-d", "set/list.txt", "-m", "model.lnk", "-t", "-p", "-l", "pred.lnk"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "model.lnk"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "pred.lnk"));
  EXPECT_EQ(ReadFile(dir_ / "out/model.txt"), model_);
  EXPECT_NE(ReadFile(dir_ / "out/pred.txt").find("set/img/"), std::string::npos);
}

TEST_F(ClassifyOutput, PredictionsToStandardOutputFollowWhatWasPrinted) {
  dir_.Write("log.txt", "earlier run\n");
  ProgramRun run =
      RunProgram("/bin/sh",
                 {"-c", "exec \"$0\" -d set/list.txt -m trained.txt -p -l /dev/stdout >>log.txt",
                  CLASSIFY_PROGRAM},
                 dir_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string log = ReadFile(dir_ / "log.txt");
  EXPECT_EQ(log.rfind("earlier run\nset/img/c0_0.bmp ", 0), 0u) << log;
}

TEST_F(ClassifyOutput, ReadOnlyFilesAreRefusedAndKept) {
  if (!Privileged()) GTEST_SKIP() << "needs root to act as another user";
  struct Case {
    std::vector<std::string> args;
    const char* file;
    std::string err;
  };
  const Case cases[] = {
      {{"-d", "set/list.txt", "-m", "model.txt", "-t"},
       "model.txt",
       "Error! Cannot write the model file \"model.txt\": Permission denied\n"},
      {{"-d", "set/list.txt", "-m", "trained.txt", "-p", "-l", "pred.txt"},
       "pred.txt",
       "Error! Cannot write the predictions file \"pred.txt\": Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir_.Write(c.file, "earlier\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ProgramRun run = ClassifyAsNobody(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReadFile(path), "earlier\n");
  }
}

TEST_F(ClassifyOutput, FolderThatRefusesNewFilesIsRefusedNotWrittenInPlace) {
  if (!Privileged()) GTEST_SKIP() << "needs root to act as another user";
  fs::create_directories(dir_ / "closed");
  for (const char* name : {"closed/model.txt", "closed/pred.txt"}) {
    const std::string path = dir_.Write(name, "earlier\n");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  }
  ASSERT_EQ(chmod((dir_ / "closed").c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The folder as the file's real path names it.
  const std::string refused = "\": its folder \"" + fs::canonical(dir_ / "closed").string() +
                              "\" does not accept new files (Permission denied)\n";
  const Case cases[] = {
      {{"-d", "set/list.txt", "-m", "closed/model.txt", "-t"},
       "Error! Cannot write the model file \"closed/model.txt" + refused},
      {{"-d", "set/list.txt", "-m", "trained.txt", "-p", "-l", "closed/pred.txt"},
       "Error! Cannot write the predictions file \"closed/pred.txt" + refused},
  };
  for (const Case& c : cases) {
    ProgramRun run = ClassifyAsNobody(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(ReadFile(dir_ / "closed/model.txt"), "earlier\n");
  EXPECT_EQ(ReadFile(dir_ / "closed/pred.txt"), "earlier\n");
}

}  // namespace
