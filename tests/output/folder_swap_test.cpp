// A staging folder put in the place of the final one: in one exchange, in
// two renames where the file system cannot exchange, or not at all, the
// final path names one whole folder and the earlier one goes.

#include "output/folder_swap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// Whether the exchange below fails as on a file system without it.
bool exchange_refused = false;

}  // namespace

// This program's renameat2: the system's, or the refusal of a file system
// that cannot exchange.
extern "C" int renameat2(int old_folder, const char* old_path, int new_folder, const char* new_path,
                         unsigned int flags) {
  if (exchange_refused && (flags & RENAME_EXCHANGE) != 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(
      syscall(SYS_renameat2, old_folder, old_path, new_folder, new_path, flags));
}

namespace {

namespace fs = std::filesystem;

std::string Marker(const std::string& folder) {
  std::ifstream file(folder + "/which");
  std::string text;
  std::getline(file, text);
  return text;
}

TEST(SwapInFolder, TheNewFolderTakesThePlaceAndTheEarlierOneGoes) {
  struct Case {
    const char* what;
    bool earlier;
    bool refuse_exchange;
  };
  for (const Case& c : {Case{"no earlier folder", false, false}, Case{"exchanged", true, false},
                        Case{"in two renames", true, true}}) {
    TempDir dir;
    fs::create_directory(dir / "staging");
    dir.Write("staging/which", "new\n");
    if (c.earlier) {
      fs::create_directory(dir / "set");
      dir.Write("set/which", "old\n");
    }
    const int parent = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(parent, 0);
    exchange_refused = c.refuse_exchange;
    int reason = 0;
    const bool swapped = SwapInFolder(dir / "staging", dir / "set", c.earlier, parent, &reason);
    exchange_refused = false;
    close(parent);
    EXPECT_TRUE(swapped) << c.what << ": " << reason;
    EXPECT_EQ(Marker(dir / "set"), "new") << c.what;
    EXPECT_FALSE(fs::exists(dir / "staging")) << c.what;
    EXPECT_FALSE(fs::exists(dir / "staging~")) << c.what;
  }
}

TEST(SwapInFolder, AMoveThatFailsLeavesBothFoldersAsTheyWere) {
  for (const bool refuse_exchange : {false, true}) {
    TempDir dir;
    fs::create_directory(dir / "staging");
    dir.Write("staging/which", "new\n");
    // The final path's folder does not exist.
    const int parent = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(parent, 0);
    exchange_refused = refuse_exchange;
    int reason = 0;
    const bool swapped = SwapInFolder(dir / "staging", dir / "missing/set", true, parent, &reason);
    exchange_refused = false;
    close(parent);
    EXPECT_FALSE(swapped) << refuse_exchange;
    EXPECT_EQ(reason, ENOENT) << refuse_exchange;
    EXPECT_EQ(Marker(dir / "staging"), "new") << refuse_exchange;
    EXPECT_FALSE(fs::exists(dir / "staging~")) << refuse_exchange;
  }
}

}  // namespace
