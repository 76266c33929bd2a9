// Replacing an output file: what lands where, what a failure keeps, and what
// a stopped run leaves behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// Standard output and standard error alike: every name of the open file is
// written through its descriptor, after what was printed before.
TEST_P(BothWriters, StandardStreamsAreWrittenAfterWhatWasPrintedAndNeverReopened) {
  TempDir dir;
  const std::string log = dir.Write("log.txt", "earlier run\n");
  struct Case {
    int fd;
    std::FILE* stream;
    std::string path;
  };
  const Case cases[] = {
      {STDOUT_FILENO, stdout, "/dev/stdout"},     {STDOUT_FILENO, stdout, "/dev/fd/1"},
      {STDOUT_FILENO, stdout, "/proc/self/fd/1"}, {STDOUT_FILENO, stdout, log},
      {STDERR_FILENO, stderr, "/dev/stderr"},     {STDERR_FILENO, stderr, "/dev/fd/2"},
      {STDERR_FILENO, stderr, "/proc/self/fd/2"}, {STDERR_FILENO, stderr, log},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " on fd " + std::to_string(c.fd));
    const bool by_name = GetParam();
    const int status = InChild([&] {
      // The stream appends to the log, as `>> log.txt` or `2>> log.txt` does.
      const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
      if (fd < 0 || dup2(fd, c.fd) < 0) return 2;
      std::fprintf(c.stream, "printed before\n");
      return Replace(by_name, c.path, "content\n") && std::fflush(c.stream) == 0 ? 0 : 1;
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
      {dir / "socket", "\"" + dir / "socket\": it is a socket, which takes no file"},
      {"/proc/self/comm",
       "\"/proc/self/comm\": it lies in /proc or /sys, which hold no files to write"},
      {"/proc/new.txt",
       "\"/proc/new.txt\": it lies in /proc or /sys, which hold no files to write"},
      {"/sys/kernel/new.txt",
       "\"/sys/kernel/new.txt\": it lies in /proc or /sys, which hold no files to write"},
  };
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "socket";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(CanReplaceFile(c.path, &error));
    EXPECT_EQ(error, c.error);
    error.clear();
    EXPECT_FALSE(Replace(GetParam(), c.path, "content\n", &error));
    EXPECT_EQ(error, c.error);
  }
  close(listener);
  EXPECT_EQ(FolderContents(dir.path()), (std::vector<std::string>{"folder", "socket"}));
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

// In a sticky folder (as /tmp) a rename may not replace another user's file,
// even one the user may write: refused before anything is written.
TEST_F(WithoutRights, OtherUsersFileInAStickyFolderIsRefusedBeforeTheWork) {
  const std::string path = dir_.Write("out.txt", "earlier\n");
  ASSERT_EQ(chmod(dir_.path().c_str(), 01777), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const std::string expected = "\"" + path +
                               "\": it belongs to another user in a folder where only a file's "
                               "owner may replace it (a sticky folder)";
  const int status = InChild(
      [&] {
        std::string error;
        if (CanReplaceFile(path, &error) || error != expected) return 2;
        // A new file beside it is fine.
        return CanReplaceFile(dir_ / "new.txt", &error) ? 1 : 3;
      },
      true);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadFile(path), "earlier\n");
}

// A working folder deeper than a path can name: everything is done relative
// to the open folder, so a file there is written and replaced all the same.
TEST_P(BothWriters, FolderDeeperThanAPathCanNameIsWritten) {
  TempDir dir;
  const bool by_name = GetParam();
  const int status = InChild([&] {
    if (chdir(dir.path().c_str()) != 0) return 2;
    const std::string step(200, 'd');
    for (int depth = 0; depth < 30; ++depth) {
      if (mkdir(step.c_str(), 0755) != 0 || chdir(step.c_str()) != 0) return 2;
    }
    for (const char* text : {"first\n", "second\n"}) {
      std::string error;
      if (!Replace(by_name, "out.txt", text, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
      }
      std::FILE* in = std::fopen("out.txt", "r");
      char line[16] = {};
      const bool read = in != nullptr && std::fgets(line, sizeof line, in) != nullptr;
      if (in != nullptr) std::fclose(in);
      if (!read || std::string(line) != text) return 1;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
}

constexpr int kStoppingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// A run stopped while it writes leaves neither a half file nor a temporary.
TEST(ReplaceFile, StoppedRunLeavesNothingBehind) {
  for (const int signal_number : kStoppingSignals) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    const std::string path = dir.Write("out.txt", "earlier\n");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      WithoutCoreDumps();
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

// A temporary of a killed process (its process gone) is removed by the next
// write that names one there; a live process's, another host's and a
// user's files stay.
TEST(ReplaceFile, TemporariesOfKilledProcessesAreRemovedByTheNextWrite) {
  TempDir dir;
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string mine = std::string(".replace.") + host + ".";
  const std::string left = mine + std::to_string(gone) + ".0.tmp";
  const std::vector<std::string> kept = {
      mine + std::to_string(getppid()) + ".0.tmp",              // alive
      ".replace.elsewhere." + std::to_string(gone) + ".0.tmp",  // another host
      mine + std::to_string(gone) + ".x.tmp",                   // not ours
      "model.txt"};
  dir.Write(left, "complete model");
  for (const std::string& name : kept) dir.Write(name, "keep");
  ASSERT_TRUE(ReplaceFile(dir / "out.txt", Writes("new\n"), nullptr));
  EXPECT_EQ(ReadFile(dir / "out.txt"), "new\n");
  EXPECT_FALSE(fs::exists(dir / left));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
}

// Where the file system has no unnamed files, the named temporary is removed
// by the signal that stops the run, which still ends the run; a temporary
// that is forgotten stays, and the signal then acts as before.
TEST(RemoveOnSignal, RemovesTheTemporaryThenEndsAsTheSignalWould) {
  for (const int signal_number : kStoppingSignals) {
    for (const bool forgotten : {false, true}) {
      SCOPED_TRACE(std::to_string(signal_number) + (forgotten ? " forgotten" : ""));
      TempDir dir;
      dir.Write(".replace.tmp", "half");
      const int status = InChild([&] {
        WithoutCoreDumps();
        const int folder = open(dir.path().c_str(), O_PATH | O_DIRECTORY);
        if (!RemoveOnSignal(folder, ".replace.tmp")) return 2;
        if (forgotten) ForgetRemovalOnSignal(folder, ".replace.tmp");
        raise(signal_number);
        return 0;
      });
      EXPECT_EQ(status, 128 + signal_number);
      EXPECT_EQ(fs::exists(dir / ".replace.tmp"), forgotten);
    }
  }
}

// A signal the caller ignores (nohup, a background job) stays ignored: while
// a temporary is registered, after it is forgotten, and after whole writes,
// also those that never registered one.
TEST(RemoveOnSignal, IgnoredSignalsStayIgnored) {
  for (const int signal_number : kStoppingSignals) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    const std::string kept = dir.Write("kept.txt", "whole");
    const int status = InChild([&] {
      signal(signal_number, SIG_IGN);
      const int folder = open(dir.path().c_str(), O_PATH | O_DIRECTORY);
      if (!RemoveOnSignal(folder, "kept.txt")) return 2;
      raise(signal_number);
      ForgetRemovalOnSignal(folder, "kept.txt");
      raise(signal_number);
      // A new file, then a replaced one.
      for (int write = 0; write < 2; ++write) {
        if (!ReplaceFile(dir / "out.txt", Writes("content\n"), nullptr)) return 3;
      }
      raise(signal_number);
      return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(kept), "whole");
  }
}

}  // namespace
