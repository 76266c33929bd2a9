#include "files/read_whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) close(fd_);
}

ReadFileResult OpenFileToRead(const char* path, std::size_t max_bytes, FileKinds kinds,
                              OpenedFile* file) {
  const bool regular_only = kinds == FileKinds::kRegularOnly;
  // Without blocking where only a regular file will do, so that a FIFO opens
  // at once and is then refused unread.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  if (fd < 0) return ReadFileResult::kCannotOpen;
  if (file->fd_ >= 0) close(file->fd_);
  file->fd_ = fd;
  struct stat status;
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    return ReadFileResult::kCannotOpen;
  }
  file->regular_ = S_ISREG(status.st_mode);
  file->size_ = file->regular_ ? static_cast<std::uint64_t>(status.st_size) : 0;
  if (regular_only && !file->regular_) return ReadFileResult::kCannotOpen;
  // The size of a regular file is known beforehand: a huge one is refused
  // unread.
  if (file->regular_ && file->size_ > max_bytes) return ReadFileResult::kTooLarge;
  return ReadFileResult::kOk;
}

ReadFileResult ReadRestOfFile(const OpenedFile& file, std::size_t max_bytes,
                              std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  // Asking for one byte more than a regular file's size shows its end in one
  // read. A pipe is read in chunks and bounded while reading.
  constexpr std::size_t kChunk = 1 << 16;
  // One byte beyond the bound is read at most: it tells a file too large.
  const std::size_t limit = max_bytes < SIZE_MAX ? max_bytes + 1 : SIZE_MAX;
  std::size_t want = file.regular() ? static_cast<std::size_t>(file.size()) + 1 : kChunk;
  for (;;) {
    const std::size_t room = std::min(want, limit - bytes->size());
    const std::size_t before = bytes->size();
    bytes->resize(before + room);
    ssize_t got;
    do {
      got = read(file.fd(), bytes->data() + before, room);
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
    if (got == 0 || (file.regular() && static_cast<std::size_t>(got) < room)) break;
    want = kChunk;
  }
  return ReadFileResult::kOk;
}

ReadFileResult ReadWholeFile(const char* path, std::size_t max_bytes, FileKinds kinds,
                             std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  OpenedFile file;
  const ReadFileResult opened = OpenFileToRead(path, max_bytes, kinds, &file);
  if (opened != ReadFileResult::kOk) return opened;
  return ReadRestOfFile(file, max_bytes, bytes);
}

bool ReadFileAt(int fd, std::uint64_t offset, std::size_t count, std::uint8_t* out) {
  return ReadFileUpTo(fd, offset, count, out) == count;
}

std::size_t ReadFileUpTo(int fd, std::uint64_t offset, std::size_t count, std::uint8_t* out) {
  std::size_t given = 0;
  while (given < count) {
    const ssize_t got = pread(fd, out + given, count - given, static_cast<off_t>(offset + given));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    given += static_cast<std::size_t>(got);
  }
  return given;
}
