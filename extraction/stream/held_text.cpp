#include "extraction/stream/held_text.h"

#include <unistd.h>

#include <cerrno>

void HeldText::Append(const std::string& text) {
  if (!spill_refused_ && spill_ == nullptr && memory_.size() + text.size() > in_memory_) {
    spill_.reset(std::tmpfile());
    if (spill_ == nullptr) spill_refused_ = true;
    if (spill_ != nullptr) memory_.erase(0, Spill(memory_.data(), memory_.size()));
  }
  // Text goes to the file only while everything before it is there too.
  if (spill_ != nullptr && !spill_refused_ && memory_.empty()) {
    const std::size_t taken = Spill(text.data(), text.size());
    memory_.append(text, taken, std::string::npos);
    return;
  }
  memory_ += text;
}

std::size_t HeldText::Spill(const char* text, std::size_t size) {
  // Written through the descriptor, so that what a failed write leaves is
  // known to the byte (a stream's buffer would blur it).
  const int fd = fileno(spill_.get());
  std::size_t taken = 0;
  while (taken < size) {
    const ssize_t wrote = write(fd, text + taken, size - taken);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      spill_refused_ = true;
      break;
    }
    taken += static_cast<std::size_t>(wrote);
  }
  spilled_ += taken;
  return taken;
}

void HeldText::PrintTo(std::ostream& out) {
  if (spill_ != nullptr) {
    const int fd = fileno(spill_.get());
    char chunk[1 << 16];
    std::size_t left = spilled_;
    off_t at = 0;
    while (left > 0) {
      const std::size_t want = left < sizeof chunk ? left : sizeof chunk;
      const ssize_t got = pread(fd, chunk, want, at);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      out.write(chunk, got);
      left -= static_cast<std::size_t>(got);
      at += got;
    }
    spill_.reset();
  }
  spilled_ = 0;
  spill_refused_ = false;
  out << memory_ << std::flush;
  std::string().swap(memory_);
}
