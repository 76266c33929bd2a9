/*
 * Holds printed text in a temporary file that has no name, appending each caught piece and reading
 * the whole back in chunks on request. The first error is kept in error_ and turns later appends
 * into discards, so failure() has to be checked before Replay, which hands out just the bytes
 * counted in size_.
 */
#include "distributed/share/text_spool.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "messages/quoted_path.h"

TextSpool::TextSpool() {
  std::error_code error;
  folder_ = std::filesystem::temp_directory_path(error).string();
  if (error) folder_ = "/tmp";
  std::string name = (std::filesystem::path(folder_) / "classify_text_XXXXXX").string();
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  // The name goes at once: the file lives on only as long as it is open.
  unlink(name.c_str());
}

TextSpool::~TextSpool() {
  if (fd_ >= 0) close(fd_);
}

void TextSpool::KeepCaught() {
  const std::string text = caught_.str();
  caught_.str(std::string());
  // After a failure new text is dropped, though the buffer above is still emptied so that it
  // cannot grow.
  if (error_ != 0) return;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd_, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write that returns zero sets no errno, so a full disk is assumed to keep error_ nonzero.
      error_ = wrote < 0 ? errno : ENOSPC;
      return;
    }
    done += static_cast<std::size_t>(wrote);
  }
  size_ += done;
}

std::exception_ptr TextSpool::failure() const {
  if (error_ == 0) return nullptr;
  return std::make_exception_ptr(std::runtime_error(
      "Cannot hold back the lines to print in order: a file in the temporary folder " +
      QuotedPath(folder_) + (fd_ < 0 ? " cannot be made (" : " does not take them (") +
      std::strerror(error_) + ")"));
}

void TextSpool::Replay(const std::function<void(const char* text, std::size_t size)>& take) const {
  char chunk[1 << 16];
  std::size_t at = 0;
  while (at < size_) {
    const std::size_t want = size_ - at < sizeof chunk ? size_ - at : sizeof chunk;
    // Reading at an explicit offset leaves the file position at the end, where the next append
    // must go.
    const ssize_t got = pread(fd_, chunk, want, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      throw std::runtime_error("Cannot read back the lines held in the temporary folder " +
                               QuotedPath(folder_));
    }
    take(chunk, static_cast<std::size_t>(got));
    at += static_cast<std::size_t>(got);
  }
}
