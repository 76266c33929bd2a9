/*
 * Registers a folder tree and a file for removal, raises a signal in a child process and checks
 * from the parent what is left on disk. The child is needed because the signal ends the process
 * that registered them.
 */
#include "output/removal_on_signal.h"

#include <fcntl.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A folder three levels deep with files at each level.
std::string MakeTree(const TempDir& dir) {
  dir.Write("staging/a.txt", "a");
  dir.Write("staging/b/c.txt", "c");
  dir.Write("staging/b/d/e.txt", "e");
  return dir / "staging";
}

TEST(RemoveFolderOnSignal, TheSignalRemovesTheFolderWithWhatItHoldsAndTheFile) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                            SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT}) {
    TempDir dir;
    const std::string folder = MakeTree(dir);
    const std::string file = dir.Write("temporary.txt", "t");
    const int status = InChild([&] {
      const int parent = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (!RemoveFolderOnSignal(folder) || !RemoveOnSignal(parent, "temporary.txt")) return 1;
      // A file written while the folder is registered leaves it registered.
      ForgetRemovalOnSignal(parent, "temporary.txt");
      // Registered again, so that the signal finds both the folder and the file.
      RemoveOnSignal(parent, "temporary.txt");
      raise(signal_number);
      // Reached only if the signal did not end the child.
      return 2;
    });
    // 128 plus the signal's number, 143 for SIGTERM, tells this end from the returns 1 and 2.
    EXPECT_EQ(status, 128 + signal_number);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(folder + "~"));
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST(RemoveFolderOnSignal, AForgottenFolderStays) {
  TempDir dir;
  const std::string folder = MakeTree(dir);
  const int status = InChild([&] {
    RemoveFolderOnSignal(folder);
    // Drops the registration; the signal still ends the child.
    ForgetFolderRemovalOnSignal();
    raise(SIGTERM);
    return 2;
  });
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_TRUE(fs::exists(folder + "/b/d/e.txt"));
}

}  // namespace
