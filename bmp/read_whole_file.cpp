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

ReadFileResult ReadWholeFile(const char* path, std::size_t max_bytes, FileKinds kinds,
                             std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  const bool regular_only = kinds == FileKinds::kRegularOnly;
  // Without blocking where only a regular file will do, so that a FIFO opens
  // at once and is then refused unread.
  const FileDescriptor file(open(path, O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0)));
  if (file.get() < 0) return ReadFileResult::kCannotOpen;
  struct stat status;
  if (fstat(file.get(), &status) != 0 || S_ISDIR(status.st_mode)) {
    return ReadFileResult::kCannotOpen;
  }
  const bool regular = S_ISREG(status.st_mode);
  if (regular_only && !regular) return ReadFileResult::kCannotOpen;
  // The size of a regular file is known beforehand: a huge one is refused
  // unread, and asking for one byte more than its size shows its end in one
  // read. A pipe is read in chunks and bounded while reading.
  if (regular && static_cast<std::uintmax_t>(status.st_size) > max_bytes) {
    return ReadFileResult::kTooLarge;
  }
  constexpr std::size_t kChunk = 1 << 16;
  // One byte beyond the bound is read at most: it tells a file too large.
  const std::size_t limit = max_bytes < SIZE_MAX ? max_bytes + 1 : SIZE_MAX;
  std::size_t want = regular ? static_cast<std::size_t>(status.st_size) + 1 : kChunk;
  for (;;) {
    const std::size_t room = std::min(want, limit - bytes->size());
    const std::size_t before = bytes->size();
    bytes->resize(before + room);
    ssize_t got;
    do {
      got = read(file.get(), bytes->data() + before, room);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      bytes->clear();
      return ReadFileResult::kCannotOpen;
    }
    bytes->resize(before + static_cast<std::size_t>(got));
    if (bytes->size() > max_bytes) {
      bytes->clear();
      return ReadFileResult::kTooLarge;
    }
    // A regular file reads short only at its end (it may have grown since
    // fstat: then the chunks go on); a pipe ends with a read of nothing.
    if (got == 0 || (regular && static_cast<std::size_t>(got) < room)) break;
    want = kChunk;
  }
  return ReadFileResult::kOk;
}
