// Output files on machines unlike the usual one: without /proc, and with a
// file mounted on its own (a bind mount, as containers mount single files).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "output/replace_file.h"
#include "tests/support/child_process.h"
#include "tests/support/mount_namespace.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

bool WriteByStream(const std::string& path, const std::string& text, std::string* error) {
  return ReplaceFile(
      path, [&text](std::FILE* out) { return std::fputs(text.c_str(), out) >= 0; }, error);
}

bool WriteByName(const std::string& path, const std::string& text, std::string* error) {
  return ReplaceFileByName(
      path,
      [&text](const std::string& name) {
        std::FILE* file = std::fopen(name.c_str(), "w");
        if (file == nullptr) return false;
        const bool written = std::fputs(text.c_str(), file) >= 0;
        return std::fclose(file) == 0 && written;
      },
      error);
}

// New files, replaced files and standard output, by both kinds of writer, as
// root and as a user without root's rights (who may not link a file by its
// descriptor on every kernel, and then gets a named temporary).
TEST(WithoutProc, EveryOutputIsWrittenAndNothingLeftBeside) {
  if (SkipWithoutNamespaces()) GTEST_SKIP() << "this machine allows no mount namespace";
  for (const bool as_nobody : {false, true}) {
    if (as_nobody && geteuid() != 0) continue;
    for (const bool by_name : {false, true}) {
      SCOPED_TRACE(std::string(as_nobody ? "nobody" : "root") + (by_name ? " by name" : ""));
      TempDir dir;
      fs::permissions(dir.path(), fs::perms::all, fs::perm_options::replace);
      const std::string log = dir.Write("log.txt", "");
      fs::permissions(log, fs::perms::all, fs::perm_options::replace);
      const auto write = by_name ? WriteByName : WriteByStream;
      const int status = InChild([&] {
        const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) return 2;
        if (!EnterMountNamespaceWithoutProc()) return 3;
        if (as_nobody && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 4;
        setenv("TMPDIR", dir.path().c_str(), 1);
        std::string error;
        for (const char* text : {"first\n", "second\n"}) {
          if (!write(dir / "out.txt", text, &error) || !write("/dev/stdout", text, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
          }
        }
        return 0;
      });
      EXPECT_EQ(status, 0);
      EXPECT_EQ(ReadFile(dir / "out.txt"), "second\n");
      EXPECT_EQ(ReadFile(log), "first\nsecond\n");
      std::size_t files = 0;
      for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.exists() ? 1 : 0;
      EXPECT_EQ(files, 2u);
    }
  }
}

// A rename cannot replace a file mounted on its own: refused before the work,
// and the file keeps its content.
TEST(BindMountedFile, IsRefusedBeforeTheWork) {
  if (SkipWithoutNamespaces()) GTEST_SKIP() << "this machine allows no mount namespace";
  TempDir dir;
  const std::string target = dir.Write("model.txt", "earlier\n");
  const std::string source = dir.Write("host/model.txt", "from the host\n");
  const std::string expected =
      "\"" + target + "\": it is mounted on its own (a bind mount), so it cannot be replaced";
  const int status = InChild([&] {
    if (!EnterOwnMountNamespace()) return 3;
    if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return 4;
    std::string error;
    if (CanReplaceFile(target, &error) || error != expected) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    if (WriteByStream(target, "new\n", &error) || error != expected) return 1;
    return ReadFile(target) == "from the host\n" ? 0 : 5;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(source), "from the host\n");
  EXPECT_EQ(ReadFile(target), "earlier\n");
}

}  // namespace
