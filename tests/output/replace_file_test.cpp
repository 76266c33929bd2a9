// Replacing an output file: what lands where, what a failure keeps, and what
// a stopped run leaves behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "output/removal_on_signal.h"
#include "output/replace_file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FolderContents(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Content writers: one that writes text, one that fails part way.
std::function<bool(std::FILE*)> Writes(const std::string& text) {
  return [text](std::FILE* out) { return std::fputs(text.c_str(), out) >= 0; };
}
bool FailsPartWay(std::FILE* out) {
  std::fputs("half", out);
  return false;
}
// The same through a name, the way LIBLINEAR's save_model writes.
std::function<bool(const std::string&)> WritesByName(const std::string& text) {
  return [text](const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (file == nullptr) return false;
    const bool written = std::fputs(text.c_str(), file) >= 0;
    return std::fclose(file) == 0 && written;
  };
}

// Both entry points, so that each case holds for both kinds of writer.
bool Replace(bool by_name, const std::string& path, const std::string& text,
             std::string* error = nullptr) {
  return by_name ? ReplaceFileByName(path, WritesByName(text), error)
                 : ReplaceFile(path, Writes(text), error);
}

class BothWriters : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(ReplaceFile, BothWriters, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ByName" : "ByStream"; });

TEST_P(BothWriters, NewFileGetsTheContentAndTheDefaultMode) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(Replace(GetParam(), dir / "out.txt", "content\n", &error)) << error;
  EXPECT_EQ(ReadFile(dir / "out.txt"), "content\n");
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(ModeOf(dir / "out.txt"), 0666u & ~mask);
  EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST_P(BothWriters, ReplacedFileKeepsItsPermissionBits) {
  // Root may replace a read-only file; it stays read-only.
  const mode_t modes[] = {0600, 0640, 0644, 0444};
  for (const mode_t mode : modes) {
    if (mode == 0444 && geteuid() != 0) continue;
    SCOPED_TRACE(mode);
    TempDir dir;
    const std::string path = dir.Write("out.txt", "old\n");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    std::string error;
    ASSERT_TRUE(Replace(GetParam(), path, "new\n", &error)) << error;
    EXPECT_EQ(ReadFile(path), "new\n");
    EXPECT_EQ(ModeOf(path), mode);
    EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"out.txt"});
  }
}

TEST_P(BothWriters, SymbolicLinkStaysALinkAndItsTargetGetsTheContent) {
  struct Case {
    const char* what;
    bool target_exists;
  };
  for (const Case& c : {Case{"existing target", true}, Case{"dangling link", false}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir / "elsewhere");
    if (c.target_exists) dir.Write("elsewhere/target.txt", "old\n");
    // A relative link, resolved from the link's folder.
    fs::create_symlink("elsewhere/target.txt", dir / "link.txt");
    std::string error;
    ASSERT_TRUE(Replace(GetParam(), dir / "link.txt", "new\n", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(ReadFile(dir / "elsewhere/target.txt"), "new\n");
    EXPECT_EQ(FolderContents(dir / "elsewhere"), std::vector<std::string>{"target.txt"});
  }
}

TEST_P(BothWriters, StandardOutputIsWrittenAfterWhatWasPrintedAndNeverReopened) {
  TempDir dir;
  const std::string log = dir.Write("log.txt", "earlier run\n");
  for (const std::string& path : {std::string("/dev/stdout"), std::string("/dev/fd/1"),
                                  std::string("/proc/self/fd/1"), log}) {
    SCOPED_TRACE(path);
    const bool by_name = GetParam();
    const int status = InChild([&] {
      // Standard output appends to the log, as `>> log.txt` does.
      const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) return 2;
      std::printf("printed before\n");
      return Replace(by_name, path, "content\n") && std::fflush(stdout) == 0 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(log), "earlier run\nprinted before\ncontent\n");
    std::FILE* reset = std::fopen(log.c_str(), "w");
    std::fputs("earlier run\n", reset);
    std::fclose(reset);
  }
}

TEST_P(BothWriters, DevicesAndPipesAreWrittenDirectly) {
  std::string error;
  EXPECT_TRUE(Replace(GetParam(), "/dev/null", "content\n", &error)) << error;
  EXPECT_FALSE(Replace(GetParam(), "/dev/full", "content\n", &error));
  EXPECT_EQ(error, "\"/dev/full\": No space left on device");

  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Our own reading end, so that opening the FIFO for writing does not wait.
  const int reader = open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(Replace(GetParam(), dir / "fifo", "through the pipe\n", &error)) << error;
  char buffer[64] = {};
  EXPECT_EQ(read(reader, buffer, sizeof buffer - 1), 17);
  EXPECT_STREQ(buffer, "through the pipe\n");
  close(reader);
}

TEST_P(BothWriters, RefusedPathsAreNamedWithTheReason) {
  TempDir dir;
  fs::create_directories(dir / "folder");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {dir / "missing/out.txt", "\"" + dir / "missing/out.txt\": No such file or directory"},
      {dir / "folder", "\"" + dir / "folder\": Is a directory"},
      {dir / "new/", "\"" + dir / "new/\": Is a directory"},
      {"", "\"\": No such file or directory"},
      {dir / "a\nb/out.txt", "\"" + dir / "a\\x0ab/out.txt\": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(CanReplaceFile(c.path, &error));
    EXPECT_EQ(error, c.error);
    error.clear();
    EXPECT_FALSE(Replace(GetParam(), c.path, "content\n", &error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"folder"});
}

TEST_P(BothWriters, FailedWriteKeepsTheEarlierFileAndLeavesNothing) {
  TempDir dir;
  const std::string path = dir.Write("out.txt", "earlier\n");
  std::string error;
  if (GetParam()) {
    EXPECT_FALSE(ReplaceFileByName(
        path, [](const std::string&) { return false; }, &error));
  } else {
    EXPECT_FALSE(ReplaceFile(path, FailsPartWay, &error));
  }
  EXPECT_EQ(error, "\"" + path + "\": Input/output error");
  EXPECT_EQ(ReadFile(path), "earlier\n");
  EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(ReplaceFile, ThrowingWriterKeepsTheEarlierFileAndLeavesNothingOpen) {
  TempDir dir;
  const std::string path = dir.Write("out.txt", "earlier\n");
  const auto open_files = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  const auto before = open_files();
  EXPECT_THROW(ReplaceFile(
                   path,
                   [](std::FILE* out) -> bool {
                     std::fputs("half", out);
                     throw std::string("stopped");
                   },
                   nullptr),
               std::string);
  EXPECT_EQ(open_files(), before);
  EXPECT_EQ(ReadFile(path), "earlier\n");
  EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST_P(BothWriters, OversizedWriteIsReportedAndKeepsTheEarlierFile) {
  TempDir dir;
  const std::string path = dir.Write("out.txt", "earlier\n");
  const bool by_name = GetParam();
  const int status = InChild([&] {
    // What the program edge does at start: an oversized write is EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    if (Replace(by_name, path, std::string(10000, 'x'), &error)) return 0;
    return error == "\"" + path + "\": File too large" ? 1 : 2;
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadFile(path), "earlier\n");
  EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"out.txt"});
}

// The permission cases need a user without root's rights.
class WithoutRights : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  }
  TempDir dir_;
};

TEST_F(WithoutRights, FileTheUserMayNotWriteIsRefused) {
  const std::string path = dir_.Write("out.txt", "earlier\n");
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const int status = InChild(
      [&] {
        std::string error;
        if (ReplaceFile(path, Writes("new\n"), &error)) return 0;
        return error == "\"" + path + "\": Permission denied" ? 1 : 2;
      },
      true);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadFile(path), "earlier\n");
}

TEST_F(WithoutRights, FolderThatRefusesNewFilesIsRefusedNotWrittenInPlace) {
  const std::string path = dir_.Write("out.txt", "earlier\n");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const std::string expected = "\"" + path + "\": its folder \"" + dir_.path() +
                               "\" does not accept new files (Permission denied)";
  const int status = InChild(
      [&] {
        std::string error;
        if (CanReplaceFile(path, &error) || error != expected) return 2;
        if (ReplaceFile(path, Writes("new\n"), &error)) return 0;
        return error == expected ? 1 : 2;
      },
      true);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadFile(path), "earlier\n");
}

// A run stopped while it writes leaves neither a half file nor a temporary.
TEST(ReplaceFile, StoppedRunLeavesNothingBehind) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    const std::string path = dir.Write("out.txt", "earlier\n");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ReplaceFile(
          path,
          [&](std::FILE* out) {
            std::fputs("half", out);
            std::fflush(out);
            (void)!write(ready[1], "x", 1);
            for (;;) pause();
            return true;
          },
          nullptr);
      _exit(0);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    EXPECT_EQ(ReadFile(path), "earlier\n");
    EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"out.txt"});
    close(ready[0]);
    close(ready[1]);
  }
}

// Where the file system has no unnamed files, the named temporary is removed
// by the signal that stops the run, which still ends the run.
TEST(RemoveOnSignal, RemovesTheTemporaryThenEndsAsTheSignalWould) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    const std::string temporary = dir.Write(".replace.tmp", "half");
    const int status = InChild([&] {
      if (!RemoveOnSignal(temporary)) return 2;
      raise(signal_number);
      return 0;
    });
    EXPECT_EQ(status, 128 + signal_number);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(RemoveOnSignal, ForgottenTemporaryStaysAndIgnoredSignalsStayIgnored) {
  TempDir dir;
  const std::string temporary = dir.Write("kept.txt", "whole");
  const int status = InChild([&] {
    signal(SIGINT, SIG_IGN);
    if (!RemoveOnSignal(temporary)) return 2;
    raise(SIGINT);  // ignored, as before
    ForgetRemovalOnSignal();
    raise(SIGTERM);
    return 0;
  });
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_EQ(ReadFile(temporary), "whole");
}

}  // namespace
