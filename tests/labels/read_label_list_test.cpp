/*
 * Checks the path from a list file's bytes to (path, label) entries and warning text. A table of
 * contents and expected results drives the format rules through one helper, which collects what
 * ReadLabelList hands to its callback and writes to its stream. Separate tests cover the folder
 * prefix, paths that do not open, the name length bound, large input and very high line numbers.
 * The last test goes through LoadFileList, which appends to a list and warns on standard error.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "labels/reading/directory_prefix.h"
#include "labels/data_set/load_file_list.h"
#include "labels/reading/read_label_list.h"
#include "tests/support/build_kind.h"
#include "tests/support/temp_dir.h"

using namespace std::string_literals;

namespace {

struct ReadResult {
  TFileList entries;
  std::string warnings;
};

// Entries are appended as the callback gets them, so comparing the vectors also checks order and
// repeated names.
ReadResult Read(const std::string& path) {
  ReadResult result;
  std::ostringstream warnings;
  ReadLabelList(
      path,
      [&](std::string&& entry_path, std::int32_t label) {
        result.entries.emplace_back(entry_path, label);
      },
      warnings);
  result.warnings = warnings.str();
  return result;
}

// Runs a block with another working directory, so that list paths can lack a
// directory part.
class ScopedWorkingDirectory {
 public:
  // The initializer saves the old directory before the body changes it. The working directory
  // belongs to the whole process, so no other thread may rely on relative paths meanwhile.
  explicit ScopedWorkingDirectory(const std::string& dir)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // Also runs when a failed assertion or an exception leaves the test early.
  ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// The separator that comes last counts, of either kind, and stays in the prefix, so prefix plus
// name is a path: "a\b/c" gives "a\b/".
TEST(DirectoryPrefix, TakesEverythingUpToTheLastSlashOrBackslash) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"data/train.txt", "data/"},
      {"C:\\sets\\test.txt", "C:\\sets\\"},
      {"sets/a\\b.txt", "sets/a\\"},
      {"train.txt", ""},
      {"", ""},
      {"/", "/"},
      {"dir/", "dir/"},
      {"a\\b/c", "a\\b/"},
  };
  for (const auto& [path, prefix] : cases) EXPECT_EQ(DirectoryPrefix(path), prefix) << path;
}

struct ReadCase {
  const char* what;
  std::string content;
  TFileList entries;    // names as written; the list's folder is put in front
  std::string warning;  // part of the one warning line; empty: no warning
  std::string warned_name;
};

const std::vector<ReadCase>& ReadCases() {
  static const std::string bom = "\xEF\xBB\xBF";  // UTF-8's byte order mark
  // Reading stops at the first bad label, and its entry is still kept: "a.bmp 7x 3" gives a.bmp
  // with 0, and the 3 is not taken as its label. A label out of range keeps the nearer limit
  // instead of 0. The s suffix on a text with a zero byte is needed because a plain literal would
  // end there.
  static const std::vector<ReadCase> cases = {
      {"one entry a line", "a.bmp 1\nb.bmp 2\n", {{"a.bmp", 1}, {"b.bmp", 2}}, "", ""},
      {"no final line end", "a.bmp 1\nb.bmp 2", {{"a.bmp", 1}, {"b.bmp", 2}}, "", ""},
      {"blank lines and trailing blanks",
       "\n\na.bmp 1\n\n\nb.bmp 2\n\n \t \n",
       {{"a.bmp", 1}, {"b.bmp", 2}},
       "",
       ""},
      {"both on one line", "a.bmp 1 b.bmp 2", {{"a.bmp", 1}, {"b.bmp", 2}}, "", ""},
      {"label on the next line", "a.bmp\n1\nb.bmp\n2\n", {{"a.bmp", 1}, {"b.bmp", 2}}, "", ""},
      {"CR-LF line ends", "a.bmp 1\r\nb.bmp 2\r\n", {{"a.bmp", 1}, {"b.bmp", 2}}, "", ""},
      {"every kind of white space",
       "\v\fa.bmp\t1\r\n\fb.bmp\v2",
       {{"a.bmp", 1}, {"b.bmp", 2}},
       "",
       ""},
      {"empty file", "", {}, "", ""},
      {"white space only", " \n\t\r\n\v", {}, "", ""},
      {"a name twice", "a.bmp 1\na.bmp 3\n", {{"a.bmp", 1}, {"a.bmp", 3}}, "", ""},
      {"absolute-looking name", "/img/a.bmp 1\n", {{"/img/a.bmp", 1}}, "", ""},
      {"signs and leading zeros",
       "a -5 b +6 c 007 d -0\n",
       {{"a", -5}, {"b", 6}, {"c", 7}, {"d", 0}},
       "",
       ""},
      {"32-bit limits", "a 2147483647 b -2147483648\n", {{"a", INT_MAX}, {"b", INT_MIN}}, "", ""},

      {"bytes kept as they are", "a\xff\xfe\x00q.bmp 1\n"s, {{"a\xff\xfe\x00q.bmp"s, 1}}, "", ""},
      {"word label", "a.bmp one\nb.bmp 2\n", {{"a.bmp", 0}}, "is not a number", "a.bmp"},
      {"names without labels", "a.bmp\nb.bmp\nc.bmp\n", {{"a.bmp", 0}}, "is not a number", "a.bmp"},
      {"lone sign",
       "a.bmp 1 b.bmp + 1\n",
       {{"a.bmp", 1}, {"b.bmp", 0}},
       "is not a number",
       "b.bmp"},
      {"sign before a letter", "a.bmp -x\n", {{"a.bmp", 0}}, "is not a number", "a.bmp"},
      {"above the range", "a 2147483648 b 1\n", {{"a", INT_MAX}}, "outside the 32-bit range", "a"},
      {"below the range", "a -2147483649 b 1\n", {{"a", INT_MIN}}, "outside the 32-bit range", "a"},
      {"far above the range",
       "a 99999999999999999999999999999999 b 1",
       {{"a", INT_MAX}},
       "outside the 32-bit range",
       "a"},
      {"last name without label",
       "a.bmp 1\nb.bmp",
       {{"a.bmp", 1}, {"b.bmp", 0}},
       "has no label",
       "b.bmp"},
      {"last name without label, then white space",
       "a.bmp 1\nb.bmp \n\n",
       {{"a.bmp", 1}, {"b.bmp", 0}},
       "has no label",
       "b.bmp"},
      {"only entry without label", "a.bmp\n", {{"a.bmp", 0}}, "has no label", "a.bmp"},
      // A label is a whole token.
      {"digits followed by letters", "a.bmp 7x 3\n", {{"a.bmp", 0}}, "is not a number", "a.bmp"},
      {"decimal label",
       "a.bmp 1 b.bmp 9.0\nc.bmp 2\n",
       {{"a.bmp", 1}, {"b.bmp", 0}},
       "is not a number",
       "b.bmp"},
      {"hexadecimal label", "a.bmp 0x10 b.bmp 2\n", {{"a.bmp", 0}}, "is not a number", "a.bmp"},
      {"exponent", "a.bmp 1e3\n", {{"a.bmp", 0}}, "is not a number", "a.bmp"},
      {"out of range, then letters",
       "a.bmp 99999999999x\n",
       {{"a.bmp", 0}},
       "is not a number",
       "a.bmp"},
      {"a byte that is no white space",
       "a.bmp 5\x01 b 2\n"s,
       {{"a.bmp", 0}},
       "is not a number",
       "a.bmp"},
      {"label at the very end", "a.bmp 12", {{"a.bmp", 12}}, "", ""},
      // A UTF-8 byte order mark at the start is skipped, nowhere else.
      {"byte order mark", bom + "a.bmp 1\nb.bmp 2\n", {{"a.bmp", 1}, {"b.bmp", 2}}, "", ""},
      {"byte order mark alone", bom, {}, "", ""},
      {"byte order mark before white space", bom + "\n a.bmp 1", {{"a.bmp", 1}}, "", ""},
      {"byte order mark inside",
       "a.bmp 1\n" + bom + "b.bmp 2\n",
       {{"a.bmp", 1}, {bom + "b.bmp", 2}},
       "",
       ""},
      {"two byte order marks", bom + bom + "a.bmp 1\n", {{bom + "a.bmp", 1}}, "", ""},
      {"part of a byte order mark",
       bom.substr(0, 2) + "a.bmp 1\n",
       {{bom.substr(0, 2) + "a.bmp", 1}},
       "",
       ""},
  };
  return cases;
}

TEST(ReadLabelList, FollowsTheReadingRules) {
  TempDir dir;
  const std::string list = dir / "data/list.txt";
  const std::string prefix = dir.path() + "/data/";
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.what);
    dir.Write("data/list.txt", c.content);
    ReadResult result = Read(list);
    TFileList expected;
    for (const auto& [name, label] : c.entries) expected.emplace_back(prefix + name, label);
    EXPECT_EQ(result.entries, expected);
    if (c.warning.empty()) {
      EXPECT_EQ(result.warnings, "");
    } else {
      EXPECT_NE(result.warnings.find(c.warning), std::string::npos) << result.warnings;
      EXPECT_NE(result.warnings.find("\"" + list + "\""), std::string::npos) << result.warnings;
      EXPECT_NE(result.warnings.find("\"" + c.warned_name + "\""), std::string::npos)
          << result.warnings;
      // The first line end must be the last byte, which rules out a second line and a missing end.
      EXPECT_EQ(result.warnings.find('\n'), result.warnings.size() - 1)
          << "one line: " << result.warnings;
    }
  }
}

TEST(ReadLabelList, WarningNamesTheLineAndStaysOneLineForOddNames) {
  TempDir dir;
  std::string list = dir.Write("list.txt", "a 1\nb 2\n\nc\x01\n d\n");
  ReadResult result = Read(list);
  EXPECT_EQ(result.warnings,
            "Warning: list file \"" + list +
                "\", line 5: the label of entry \"c\\x01\" is not a number; the entry is "
                "kept with label 0 and the rest of the list is not read.\n");
}

TEST(ReadLabelList, ListWithoutDirectoryPartGetsNoPrefix) {
  TempDir dir;
  dir.Write("list.txt", "a.bmp 1\n");
  dir.Write("sets/a\\b.txt", "x.bmp 2\n");
  // Declared after dir and so destroyed first: the process leaves the folder before dir is
  // destroyed.
  ScopedWorkingDirectory in_dir(dir.path());
  EXPECT_EQ(Read("list.txt").entries, (TFileList{{"a.bmp", 1}}));
  // Here the backslash is part of a file name on Linux, yet the prefix ends at it: "sets/a\" plus
  // "x.bmp".
  EXPECT_EQ(Read("sets/a\\b.txt").entries, (TFileList{{"sets/a\\x.bmp", 2}}));
  EXPECT_EQ(Read("./list.txt").entries, (TFileList{{"./a.bmp", 1}}));
}

TEST(ReadLabelList, UnopenableListsGiveNothingAndSayNothing) {
  TempDir dir;
  std::filesystem::create_directories(dir / "folder");
  // On Linux a folder can be opened for reading and fails at the first read, so it counts here as
  // a list that does not open. The empty path names no file.
  for (const std::string& path :
       {dir / "missing.txt", dir / "folder", dir.path() + "/", std::string()}) {
    ReadResult result = Read(path);
    EXPECT_TRUE(result.entries.empty()) << path;
    EXPECT_EQ(result.warnings, "") << path;
  }
}

TEST(ReadLabelList, OverlongNameEndsTheReading) {
  TempDir dir;
  const std::string longest(kMaxLabelListNameLength, 'n');
  std::string list = dir.Write("list.txt", "a 1\n" + longest + " 2\n" + longest + "n 3\nb 4\n");
  ReadResult result = Read(list);
  EXPECT_EQ(result.entries, (TFileList{{dir.path() + "/a", 1}, {dir.path() + "/" + longest, 2}}));
  EXPECT_NE(result.warnings.find("line 3: a name is longer than"), std::string::npos)
      << result.warnings;
}

TEST(ReadLabelList, NameWithoutAnyWhiteSpaceStopsAtTheBound) {
  // A binary file with no white space at all must not be held as one name.
  std::string list = "/dev/zero";
  // The device gives zero bytes without end, and a zero byte is no white space, so this call
  // returns only because the length bound stops it.
  ReadResult result = Read(list);
  EXPECT_TRUE(result.entries.empty());
  EXPECT_NE(result.warnings.find("a name is longer than"), std::string::npos);
}

TEST(ReadLabelList, LargeListReadsCompletelyAcrossBlockBoundaries) {
  TempDir dir;
  std::string content;
  TFileList expected;
  // Separators, line ends and lengths vary, so a block can end in different parts of an entry. For
  // i = 15 the line is "images/class_15/img15.bmp", a tab, -15 and CR-LF. The whole text is about
  // 7 MB.
  for (int i = 0; i < 200000; ++i) {
    std::string name =
        "images/class_" + std::to_string(i % 17) + "/img" + std::to_string(i) + ".bmp";
    int label = i % 3 == 0 ? -i : i;
    content += name + (i % 2 ? "\t" : " ") + std::to_string(label) + (i % 5 ? "\n" : "\r\n");
    expected.emplace_back(dir.path() + "/" + name, label);
  }
  ReadResult result = Read(dir.Write("big.txt", content));
  EXPECT_EQ(result.entries, expected);
  EXPECT_EQ(result.warnings, "");
}

// Line numbers past the range of an int: 2^31 + 1 line ends, fed through a
// pipe, before the entry whose label stops the reading.
TEST(ReadLabelList, CountsLinesBeyondTheRangeOfAnInt) {
  if (!kOptimizedBuild || kSanitizedBuild)
    GTEST_SKIP() << "2 GiB of line ends: minutes in this build";
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);  // fewer turns between the threads
  // A pipe holds far less than 2 GiB, so writing has to run beside the reading; in one thread the
  // first full pipe would block for good.
  std::thread writer([fd = ends[1]] {
    const std::string line_ends(1 << 20, '\n');
    // The 64-bit type comes before the shift, as 2^31 does not fit an int. With full writes this
    // makes 2048 blocks of 2^20 and one single byte.
    std::uint64_t left = (std::uint64_t{1} << 31) + 1;
    const std::string tail = "a.bmp x\n";
    while (left > 0) {
      const std::size_t size = left < line_ends.size() ? left : line_ends.size();
      const ssize_t written = write(fd, line_ends.data(), size);
      if (written <= 0) break;
      left -= static_cast<std::uint64_t>(written);
    }
    if (write(fd, tail.data(), tail.size()) != static_cast<ssize_t>(tail.size())) left = 1;
    close(fd);
  });
  // ReadLabelList takes a path, and /dev/fd names the open read end of the pipe as one.
  const ReadResult result = Read("/dev/fd/" + std::to_string(ends[0]));
  writer.join();
  // Open until the writer has finished, so that its writes do not meet a pipe without a reader,
  // which would raise SIGPIPE.
  close(ends[0]);
  // 2147483649 line ends come before the entry, which puts it on the next line, 2147483650.
  EXPECT_NE(result.warnings.find(", line 2147483650: the label of entry \"a.bmp\" is not a number"),
            std::string::npos)
      << result.warnings;
}

TEST(LoadFileList, AppendsAndWarnsOnStandardError) {
  TempDir dir;
  std::string list = dir.Write("data/list.txt", "a.bmp 1\nb.bmp x\n");
  // The entry already there must stay in front of the two that are read.
  TFileList file_list = {{"kept", 9}};
  testing::internal::CaptureStderr();
  LoadFileList(list, &file_list);
  std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_EQ(file_list, (TFileList{{"kept", 9}, {dir / "data/a.bmp", 1}, {dir / "data/b.bmp", 0}}));
  EXPECT_NE(warnings.find("is not a number"), std::string::npos) << warnings;
}

}  // namespace
