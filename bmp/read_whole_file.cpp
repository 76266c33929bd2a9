#include "bmp/read_whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

ReadFileResult ReadWholeFile(const char* path, std::size_t max_bytes,
                             std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  const FileDescriptor file(open(path, O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return ReadFileResult::kCannotOpen;
  // The size of a plain file is known beforehand: a huge one is refused
  // unread, and asking for one byte more than its size shows its end in one
  // read. Devices and pipes are read in chunks and bounded while reading.
  struct stat status;
  const bool plain = fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode);
  if (plain && static_cast<std::uintmax_t>(status.st_size) > max_bytes) {
    return ReadFileResult::kTooLarge;
  }
  constexpr std::size_t kChunk = 1 << 16;
  // One byte beyond the bound is read at most: it tells a file too large.
  const std::size_t limit = max_bytes < SIZE_MAX ? max_bytes + 1 : SIZE_MAX;
  std::size_t want = plain ? static_cast<std::size_t>(status.st_size) + 1 : kChunk;
  for (;;) {
    const std::size_t room = std::min(want, limit - bytes->size());
    const std::size_t before = bytes->size();
    bytes->resize(before + room);
    ssize_t got;
    do {
      got = read(file.get(), bytes->data() + before, room);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {  // a folder fails here
      bytes->clear();
      return ReadFileResult::kCannotOpen;
    }
    bytes->resize(before + static_cast<std::size_t>(got));
    if (bytes->size() > max_bytes) {
      bytes->clear();
      return ReadFileResult::kTooLarge;
    }
    // A plain file reads short only at its end (it may have changed size
    // since fstat: then the chunks go on).
    if (got == 0 || (plain && static_cast<std::size_t>(got) < room)) break;
    want = kChunk;
  }
  return ReadFileResult::kOk;
}
