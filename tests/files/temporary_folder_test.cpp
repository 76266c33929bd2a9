/*
 * Sets TMPDIR to one value after another in the test's own process and checks what TemporaryFolder
 * answers: /tmp when unset or empty, otherwise the value unchanged, even if no such folder exists.
 */
#include "files/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

TEST(TemporaryFolder, IsTmpdirAsGivenOrElseTmp) {
  const TempDir dir;
  const std::string file = dir.Write("file", "");
  const char* before = std::getenv("TMPDIR");
  // Copied, because setenv may invalidate the pointer from getenv.
  const std::optional<std::string> kept =
      before ? std::optional<std::string>(before) : std::nullopt;
  const struct {
    std::optional<std::string> tmpdir;  // none: unset
    std::string folder;
  } cases[] = {
      {std::nullopt, "/tmp"},
      {"", "/tmp"},
      {dir.path(), dir.path()},
      {file, file},  // no folder, yet what the user chose
      {dir / "missing", dir / "missing"},
  };
  for (const auto& c : cases) {
    if (c.tmpdir) {
      setenv("TMPDIR", c.tmpdir->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    EXPECT_EQ(TemporaryFolder(), c.folder) << c.tmpdir.value_or("(unset)");
  }
  // Later tests in this process must find the variable as it was.
  if (kept) {
    setenv("TMPDIR", kept->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
