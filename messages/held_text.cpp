/*
 * Holds text as two stretches in order: the bytes a file took, then those in memory. Append fills
 * memory up to the bound, then moves it to the file and writes on there; after the first error
 * later text stays in memory, so the order holds. Take, Replay and PrintTo hand on the file's part
 * first, and Clear starts afresh.
 */
#include "messages/held_text.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "messages/quoted_path.h"
#include "files/temporary_folder.h"

HeldText::HeldText(std::size_t in_memory) : in_memory_(in_memory), folder_(TemporaryFolder()) {
  if (in_memory_ == 0) OpenFile();
}

HeldText::~HeldText() {
  if (fd_ >= 0) close(fd_);
}

bool HeldText::OpenFile() {
  std::string name = (std::filesystem::path(folder_) / "classify_text_XXXXXX").string();
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  // The name goes at once: the file lives on only as long as it is open.
  unlink(name.c_str());
  return true;
}

void HeldText::Append(const std::string& text) {
  // With a bound of 10 and 8 bytes held, 5 more make 13: the file is made, the 8 go there first,
  // then the 5.
  if (error_ == 0 && fd_ < 0 && memory_.size() + text.size() > in_memory_ && OpenFile()) {
    memory_.erase(0, Spill(memory_.data(), memory_.size()));
  }
  // Text goes to the file only while everything before it is there too.
  if (fd_ >= 0 && error_ == 0 && memory_.empty()) {
    // Of 100 bytes the file may take 60; the last 40 stay in memory, and error_ keeps later text
    // behind them.
    const std::size_t taken = Spill(text.data(), text.size());
    memory_.append(text, taken, std::string::npos);
    return;
  }
  memory_ += text;
}

// Runs when Catch ends, even by an exception, after std::cout has its old buffer back.
void HeldText::KeepCaught() {
  const std::string text = caught_.str();
  caught_.str(std::string());
  Append(text);
}

std::size_t HeldText::Spill(const char* text, std::size_t size) {
  // Written through the descriptor, so that what a failed write leaves is
  // known to the byte.
  std::size_t taken = 0;
  while (taken < size) {
    const ssize_t wrote = write(fd_, text + taken, size - taken);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of 0 bytes sets no errno, so ENOSPC is kept as the reason.
      error_ = wrote < 0 ? errno : ENOSPC;
      break;
    }
    taken += static_cast<std::size_t>(wrote);
  }
  spilled_ += taken;
  return taken;
}

void HeldText::ReadBack(std::size_t at, std::size_t size, const HeldText::TakeText& take) const {
  char chunk[1 << 16];
  const std::size_t end = at + size;
  while (at < end) {
    const std::size_t want = end - at < sizeof chunk ? end - at : sizeof chunk;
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

void HeldText::Take(std::size_t bytes, const HeldText::TakeText& take) {
  if (taken_ < spilled_) {
    const std::size_t now = spilled_ - taken_ < bytes ? spilled_ - taken_ : bytes;
    ReadBack(taken_, now, take);
    taken_ += now;
    bytes -= now;
  }
  // Where the file's part used up bytes, taken_ may still be below spilled_ and this wraps around;
  // the test for bytes == 0 returns before it is used.
  const std::size_t in_memory = taken_ - spilled_;
  if (bytes == 0 || in_memory >= memory_.size()) return;
  const std::size_t now = memory_.size() - in_memory < bytes ? memory_.size() - in_memory : bytes;
  take(memory_.data() + in_memory, now);
  taken_ += now;
}

void HeldText::Replay(const HeldText::TakeText& take) const {
  ReadBack(0, spilled_, take);
  if (!memory_.empty()) take(memory_.data(), memory_.size());
}

void HeldText::Clear() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  spilled_ = 0;
  error_ = 0;
  std::string().swap(memory_);
  taken_ = 0;
  // With a bound of 0 the new file is made now, so failure() can tell at once.
  if (in_memory_ == 0) OpenFile();
}

void HeldText::PrintTo(std::ostream& out) {
  // Take goes on from taken_, so bytes it handed on earlier are not printed again.
  Take(size(), [&out](const char* text, std::size_t size) {
    out.write(text, static_cast<std::streamsize>(size));
  });
  out << std::flush;
  Clear();
}

std::exception_ptr HeldText::failure() const {
  if (error_ == 0) return nullptr;
  return std::make_exception_ptr(std::runtime_error(
      "Cannot hold back the lines to print in order: a file in the temporary folder " +
      QuotedPath(folder_) + (fd_ < 0 ? " cannot be made (" : " does not take them (") +
      std::strerror(error_) + ")"));
}
