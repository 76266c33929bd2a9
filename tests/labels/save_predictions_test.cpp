/*
 * Saves label lists with SavePredictions and inspects the file, its folder and the error text.
 * Successful saves are compared byte for byte, and permissions, links and reading back through
 * LoadFileList are checked. Refused or failing saves must return false and leave an earlier file
 * unchanged, with no further file beside it. Cases that limit file sizes or need another user run
 * in a child process, so the test process keeps its own state.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "labels/data_set/load_file_list.h"
#include "labels/data_set/save_predictions.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Sorted because a directory iterator has no fixed order. Listing the whole folder also shows a
// temporary file that was left behind.
std::vector<std::string> FolderContents(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SavePredictions, WritesOneLinePerEntryWithThePredictedLabels) {
  TempDir dir;
  // The labels in file_list, all 5, must not appear in the output; the ones from labels are
  // written.
  const TFileList file_list = {{"data/a.bmp", 5}, {"data/b c.bmp", 5}, {"x", 5}, {"y", 5}};
  const std::vector<std::int32_t> labels = {-1, 0, INT_MAX, INT_MIN};
  std::string error;
  ASSERT_TRUE(SavePredictions(file_list, labels, dir / "pred.txt", &error)) << error;
  EXPECT_EQ(ReadFile(dir / "pred.txt"),
            "data/a.bmp -1\ndata/b c.bmp 0\nx 2147483647\ny -2147483648\n");
  EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"pred.txt"});
}

TEST(SavePredictions, EmptySequencesCreateOrEmptyTheFile) {
  TempDir dir;
  ASSERT_TRUE(SavePredictions({}, {}, dir / "new.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "new.txt"));
  EXPECT_EQ(ReadFile(dir / "new.txt"), "");
  dir.Write("old.txt", "old content\n");
  ASSERT_TRUE(SavePredictions({}, {}, dir / "old.txt"));
  EXPECT_EQ(ReadFile(dir / "old.txt"), "");
}

TEST(SavePredictions, ReplacingAFileKeepsItsPermissions) {
  TempDir dir;
  std::string path = dir.Write("pred.txt", "old\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(SavePredictions({{"a", 0}}, {3}, path));
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // The mask drops the file type bits, which st_mode holds too.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(path), "a 3\n");
}

TEST(SavePredictions, SymbolicLinkIsWrittenThroughAndKept) {
  TempDir dir;
  std::string target = dir.Write("target.txt", "old\n");
  std::filesystem::create_symlink(target, dir / "link.txt");
  ASSERT_TRUE(SavePredictions({{"a", 0}}, {1}, dir / "link.txt"));
  // Replacing the path by a rename would put a regular file where the link was.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadFile(target), "a 1\n");
}

TEST(SavePredictions, SizeMismatchIsRefusedAndWritesNothing) {
  TempDir dir;
  std::string existing = dir.Write("old.txt", "old\n");
  for (const std::string& path : {dir / "new.txt", existing}) {
    std::string error;
    EXPECT_FALSE(SavePredictions({{"a", 0}, {"b", 0}}, {1}, path, &error));
    EXPECT_NE(error.find("file_list.size() == labels.size()"), std::string::npos) << error;
  }
  EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"old.txt"});
  EXPECT_EQ(ReadFile(existing), "old\n");
}

TEST(SavePredictions, UnwritablePathsAreReported) {
  TempDir dir;
  std::filesystem::create_directories(dir / "folder");
  // A missing folder, a folder as the file, and an empty path cannot be opened for writing;
  // /dev/full opens, but its writes fail for lack of space.
  for (const std::string& path :
       {dir / "missing/pred.txt", dir / "folder", std::string(), std::string("/dev/full")}) {
    std::string error;
    EXPECT_FALSE(SavePredictions({{"a", 0}}, {1}, path, &error)) << path;
    EXPECT_NE(error.find("cannot write the predictions file"), std::string::npos) << error;
  }
  EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"folder"});
  EXPECT_TRUE(SavePredictions({{"a", 0}}, {1}, "/dev/null"));
}

TEST(SavePredictions, FailedWriteLeavesTheOldFileAsItWas) {
  TempDir dir;
  std::string path = dir.Write("pred.txt", "old predictions\n");
  // Each line is 24 + 3 bytes, so the text is 270000 bytes against a limit of 100.
  TFileList file_list(10000, {"data/some_image_file.bmp", 0});
  std::vector<std::int32_t> labels(file_list.size(), 1);
  // The child may write only a few bytes to any file, so the write fails part way.
  const int status = InChild([&] {
    // Ignored, the signal becomes a failed write with an error; by default it would end the child.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    return SavePredictions(file_list, labels, path) ? 0 : 1;
  });
  EXPECT_EQ(status, 1) << "the failed write must be reported";
  EXPECT_EQ(ReadFile(path), "old predictions\n");
  EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"pred.txt"});
}

// Writing in place could not keep the earlier file when the write fails.
TEST(SavePredictions, WritableFileInAClosedFolderIsRefusedAndKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  // Others may enter the folder but not create files in it, while the file itself is writable by
  // everyone.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::string path = dir.Write("pred.txt", "old\n");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const int status = InChild(
      [&] {
        std::string error;
        // Exit status 0 means the save went through, 1 the expected refusal and 2 another message.
        // rfind from position 0 tests only the start of the text.
        if (SavePredictions({{"a", 0}}, {5}, path, &error)) return 0;
        return error.rfind("cannot write the predictions file \"" + path + "\": its folder \"" +
                               dir.path() + "\" does not accept new files",
                           0) == 0
                   ? 1
                   : 2;
      },
      true);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadFile(path), "old\n");
}

TEST(SavePredictions, ReadsBackWithTheFolderOfThePredictionsFile) {
  TempDir dir;
  const TFileList file_list = {{"data/a.bmp", 0}, {"data/b.bmp", 0}};
  const std::vector<std::int32_t> labels = {4, -4};
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  TFileList here, elsewhere;
  std::filesystem::create_directories("out");
  bool saved = SavePredictions(file_list, labels, "pred.txt") &&
               SavePredictions(file_list, labels, "out/pred.txt");
  LoadFileList("pred.txt", &here);
  LoadFileList("out/pred.txt", &elsewhere);
  // Restored before the first assertion, which on failure would leave the test with the changed
  // directory.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(saved);
  // The saved names are the same in both files; on reading, each gets the folder of its own list,
  // none for "pred.txt" and "out/" for the other.
  EXPECT_EQ(here, (TFileList{{"data/a.bmp", 4}, {"data/b.bmp", -4}}));
  EXPECT_EQ(elsewhere, (TFileList{{"out/data/a.bmp", 4}, {"out/data/b.bmp", -4}}));
}

}  // namespace
