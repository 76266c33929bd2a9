// The lines the picture writes on standard output, byte for byte, and the
// 1 x 1 image that every failed read leaves.

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bmp/bmp.h"
#include "bmp/bmp_writer.h"
#include "files/read_whole_file.h"
#include "tests/support/run_program.h"
#include "tests/support/standard_output.h"
#include "tests/support/temp_dir.h"

namespace {

RGBApixel Pattern(int x, int y) {
  RGBApixel p;
  p.Red = static_cast<std::uint8_t>(10 * x + y);
  p.Green = static_cast<std::uint8_t>(100 + x);
  p.Blue = static_cast<std::uint8_t>(200 + y);
  return p;
}

std::string Warning(int width, int height) {
  return "EasyBMP Warning: Attempted to access non-existent pixel;\n"
         "                 Truncating request to fit in the range [0," +
         std::to_string(width - 1) + "] x [0," + std::to_string(height - 1) + "].\n";
}

void ExpectOnePixel(const BMP& image) {
  EXPECT_EQ(image.TellWidth(), 1);
  EXPECT_EQ(image.TellHeight(), 1);
  RGBApixel p{1, 1, 1, 1};
  EXPECT_EQ(StandardOutputOf([&] { p = image.GetPixel(0, 0); }), "");
  EXPECT_EQ(p.Red + p.Green + p.Blue + p.Alpha, 0);
}

TEST(BmpMessages, NewPictureIsOneBlackPixel) {
  ExpectOnePixel(BMP());
}

// How a read in a child process ended: its standard output, and whether it
// read the file (else left the 1 x 1 black image).
struct ChildRead {
  std::string out;
  enum Result {
    kRead,
    kRefusedWithOnePixel,
    kRefusedWithOtherImage,
    kCannotDropPrivileges,
    kDidNotEnd,
  } result;
};

// Reads path in a child process that runs as the unprivileged user 65534
// when the tests run as root, so that file permissions count as they do for
// a user.
ChildRead ReadAsUser(const std::string& path) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {"", ChildRead::kDidNotEnd};
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(30);  // a read that waits ends here, as a failure
    close(pipe_fds[0]);
    dup2(pipe_fds[1], 1);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                           setresuid(65534, 65534, 65534) != 0)) {
      _exit(ChildRead::kCannotDropPrivileges);
    }
    BMP image;
    const bool read = image.ReadFromFile(path);
    std::cout.flush();
    if (read) _exit(ChildRead::kRead);
    const RGBApixel p = image.GetPixel(0, 0);
    const bool one_black_pixel = image.TellWidth() == 1 && image.TellHeight() == 1 &&
                                 p.Red + p.Green + p.Blue + p.Alpha == 0;
    _exit(one_black_pixel ? ChildRead::kRefusedWithOnePixel : ChildRead::kRefusedWithOtherImage);
  }
  close(pipe_fds[1]);
  ChildRead child{test_support::ReadAll(pipe_fds[0]), ChildRead::kDidNotEnd};
  close(pipe_fds[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    child.result = static_cast<ChildRead::Result>(WEXITSTATUS(status));
  }
  return child;
}

// Paths that cannot be opened, whoever asks; each makes its case in dir and
// returns the path to read.
struct Unopenable {
  const char* name;
  std::string (*make)(const TempDir& dir);
};

const Unopenable kUnopenable[] = {
    {"missing file", [](const TempDir& dir) { return dir / "missing.bmp"; }},
    {"folder", [](const TempDir& dir) { return dir.path(); }},
    {"path through a file",
     [](const TempDir& dir) { return dir.Write("plain.bmp", Make24BitBmp(2, 2, Pattern)) + "/x"; }},
    {"file without read permission",
     [](const TempDir& dir) {
       const std::string path = dir.Write("locked.bmp", Make24BitBmp(2, 2, Pattern));
       chmod(path.c_str(), 0);
       return path;
     }},
    // No regular file: refused at once, not waited for or read to a bound.
    {"FIFO without a writer",
     [](const TempDir& dir) {
       const std::string path = dir / "fifo.bmp";
       mkfifo(path.c_str(), 0600);
       chmod(path.c_str(), 0666);
       return path;
     }},
    {"device of endless bytes", [](const TempDir&) { return std::string("/dev/zero"); }},
    {"empty device", [](const TempDir&) { return std::string("/dev/null"); }},
    {"socket",
     [](const TempDir& dir) {
       const std::string path = dir / "socket.bmp";
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       path.copy(address.sun_path, sizeof address.sun_path - 1);
       const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
       bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
       close(fd);
       return path;
     }},
};

TEST(BmpMessages, UnopenablePathsGiveTheCannotOpenLineAndOnePixel) {
  for (const Unopenable& c : kUnopenable) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);  // the folder itself stays open to the user
    const std::string path = c.make(dir);
    const ChildRead child = ReadAsUser(path);
    EXPECT_EQ(child.out, "EasyBMP Error: Cannot open file " + path + " for input.\n");
    EXPECT_EQ(child.result, ChildRead::kRefusedWithOnePixel);
  }
}

// A name can hold control characters: a terminal gets them escaped, a file
// or a pipe gets the line byte for byte.
TEST(BmpMessages, PathsAreEscapedOnlyOnATerminal) {
  TempDir dir;
  const std::string path = dir / "red\x1b[31m\tname.bmp";
  BMP image;
  EXPECT_EQ(StandardOutputOf([&] { image.ReadFromFile(path); }),
            "EasyBMP Error: Cannot open file " + path + " for input.\n");
  EXPECT_EQ(
      StandardOutputOf([&] { image.ReadFromFile(path); }, CaptureTo::kTerminal),
      "EasyBMP Error: Cannot open file " + dir.path() + "/red\\x1b[31m\\x09name.bmp for input.\n");
}

// A picture larger than one read chunk comes in whole.
TEST(BmpMessages, ReadsFileLargerThanOneChunk) {
  TempDir dir;
  const std::string path = dir.Write("large.bmp", Make24BitBmp(301, 203, Pattern));
  BMP image;
  ASSERT_TRUE(image.ReadFromFile(path));
  ASSERT_EQ(image.TellWidth(), 301);
  ASSERT_EQ(image.TellHeight(), 203);
  for (int y = 0; y < 203; y += 7) {
    for (int x = 0; x < 301; x += 5) {
      const RGBApixel got = image.GetPixel(x, y);
      const RGBApixel want = Pattern(x, y);
      ASSERT_TRUE(got.Red == want.Red && got.Green == want.Green && got.Blue == want.Blue)
          << x << "," << y;
    }
  }
  const RGBApixel corner = image.GetPixel(300, 202);
  EXPECT_EQ(corner.Blue, Pattern(300, 202).Blue);
}

TEST(BmpMessages, ReadWholeFileStopsAtItsBound) {
  TempDir dir;
  const std::string path = dir.Write("eleven", std::string(11, 'x'));
  std::vector<std::uint8_t> bytes;
  for (const FileKinds kinds : {FileKinds::kRegularOnly, FileKinds::kPipesToo}) {
    EXPECT_EQ(ReadWholeFile(path.c_str(), 11, kinds, &bytes), ReadFileResult::kOk);
    EXPECT_EQ(bytes.size(), 11u);
    EXPECT_EQ(ReadWholeFile(path.c_str(), 10, kinds, &bytes), ReadFileResult::kTooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadWholeFile(dir.Write("empty", "").c_str(), 10, kinds, &bytes),
              ReadFileResult::kOk);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadWholeFile(dir.path().c_str(), 10, kinds, &bytes), ReadFileResult::kCannotOpen);
    EXPECT_EQ(ReadWholeFile((dir.path() + "/missing").c_str(), 10, kinds, &bytes),
              ReadFileResult::kCannotOpen);
  }
}

// A pipe holding bytes is no regular file: a picture may not be one, a text
// file named on the command line may, and is read to its end, within bounds.
TEST(BmpMessages, ReadWholeFileTakesAPipeOnlyWhereAllowed) {
  struct Case {
    FileKinds kinds;
    std::size_t max_bytes;
    ReadFileResult want;
    std::size_t want_size;
  };
  const Case cases[] = {
      {FileKinds::kRegularOnly, 200000, ReadFileResult::kCannotOpen, 0},
      {FileKinds::kPipesToo, 200000, ReadFileResult::kOk, 100000},
      {FileKinds::kPipesToo, 99999, ReadFileResult::kTooLarge, 0},
  };
  // A writer left behind gets EPIPE instead of ending the test.
  void (*const previous)(int) = signal(SIGPIPE, SIG_IGN);
  for (const Case& c : cases) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // More than a pipe's buffer, so the reader must read while it is written.
    std::thread writer([&ends] {
      const std::string chunk(1000, 'x');
      for (int i = 0; i < 100; ++i) {
        if (write(ends[1], chunk.data(), chunk.size()) < 0) break;
      }
      close(ends[1]);
    });
    std::vector<std::uint8_t> bytes;
    const ReadFileResult got =
        ReadWholeFile(("/dev/fd/" + std::to_string(ends[0])).c_str(), c.max_bytes, c.kinds, &bytes);
    close(ends[0]);  // a writer still blocked gets EPIPE and ends
    writer.join();
    EXPECT_EQ(got, c.want) << c.max_bytes;
    EXPECT_EQ(bytes.size(), c.want_size) << c.max_bytes;
  }
  signal(SIGPIPE, previous);
}

struct OutsideRead {
  int x;
  int y;
  int want_x;
  int want_y;
};

class BmpOutsideReads : public ::testing::TestWithParam<OutsideRead> {};

TEST_P(BmpOutsideReads, MoveToTheNearestEdgeWithTwoWarningLines) {
  const OutsideRead& read = GetParam();
  TempDir dir;
  const std::string path = dir.Write("p.bmp", Make24BitBmp(3, 2, Pattern));
  BMP image;
  ASSERT_TRUE(image.ReadFromFile(path));
  RGBApixel got{};
  EXPECT_EQ(StandardOutputOf([&] { got = image.GetPixel(read.x, read.y); }), Warning(3, 2));
  const RGBApixel want = Pattern(read.want_x, read.want_y);
  EXPECT_TRUE(got.Red == want.Red && got.Green == want.Green && got.Blue == want.Blue);
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpOutsideReads,
                         ::testing::Values(OutsideRead{-1, 0, 0, 0}, OutsideRead{3, 1, 2, 1},
                                           OutsideRead{1, -5, 1, 0}, OutsideRead{2, 2, 2, 1},
                                           OutsideRead{INT_MIN, INT_MAX, 0, 1},
                                           OutsideRead{INT_MAX, INT_MIN, 2, 0}));

TEST(BmpMessages, EveryOutsideReadWarnsAgain) {
  BMP image;
  EXPECT_EQ(StandardOutputOf([&] {
              image.GetPixel(1, 0);
              image.GetPixel(0, 1);
              image.GetPixel(0, 0);
            }),
            Warning(1, 1) + Warning(1, 1));
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string CapturedClampedReads(const BMP& image, int reads) {
  return StandardOutputOf([&] {
    for (int i = 0; i < reads; ++i) image.GetPixel(-1, 0);
  });
}

std::string CapturedReport(const BMP& image) {
  return StandardOutputOf([&] { image.ReportClampedReads(); });
}

// A 1 x 1 picture read in a 28 x 28 frame: 783 clamped reads, all shown.
TEST(BmpClampedReads, OrdinaryPicturesShowEveryRead) {
  BMP image;
  EXPECT_EQ(StandardOutputOf([&] {
              for (int x = 0; x < 28; ++x) {
                for (int y = 0; y < 28; ++y) image.GetPixel(x, y);
              }
            }),
            Repeated(Warning(1, 1), 783));
  EXPECT_EQ(CapturedReport(image), "");
}

TEST(BmpClampedReads, ShowTheFirstTenThousandThenCountTheRest) {
  TempDir dir;
  const std::string path = dir.Write("p.bmp", Make24BitBmp(3, 2, Pattern));
  BMP image;
  ASSERT_TRUE(image.ReadFromFile(path));
  EXPECT_EQ(CapturedClampedReads(image, 10000), Repeated(Warning(3, 2), 10000));
  EXPECT_EQ(CapturedClampedReads(image, 12345), "");
  EXPECT_EQ(CapturedReport(image),
            "EasyBMP Warning: 12345 more reads of non-existent pixels were moved to the nearest "
            "edge pixel.\n");
  // The report starts the count afresh.
  EXPECT_EQ(CapturedReport(image), "");
  EXPECT_EQ(CapturedClampedReads(image, 10001), Repeated(Warning(3, 2), 10000));
  EXPECT_EQ(CapturedReport(image),
            "EasyBMP Warning: 1 more read of a non-existent pixel was moved to the nearest edge "
            "pixel.\n");
  // So does every read of a file, of the same picture or another.
  EXPECT_EQ(CapturedClampedReads(image, 10002), Repeated(Warning(3, 2), 10000));
  ASSERT_TRUE(image.ReadTopLeft(path, 2, 2));
  EXPECT_EQ(CapturedClampedReads(image, 1), Warning(3, 2));
  EXPECT_EQ(CapturedReport(image), "");
  EXPECT_EQ(CapturedClampedReads(image, 10000), Repeated(Warning(3, 2), 10000));
  bool read = true;
  StandardOutputOf([&] { read = image.ReadFromFile(dir / "missing.bmp"); });
  EXPECT_FALSE(read);
  EXPECT_EQ(CapturedClampedReads(image, 1), Warning(1, 1));
}

}  // namespace
