/*
 * Stores text in two consecutive parts, the temporary file's bytes and then memory_, and reads it
 * back through one running offset, taken_. Append moves to the file once the bound would be
 * passed; after a short write, later text stays in memory so that the order holds. Take leaves the
 * bytes stored until Clear drops them and resets the offset.
 */
#include "extraction/stream/held_text.h"

#include <unistd.h>

#include <cerrno>

void HeldText::Append(const std::string& text) {
  if (!spill_refused_ && spill_ == nullptr && memory_.size() + text.size() > in_memory_) {
    spill_.reset(std::tmpfile());
    if (spill_ == nullptr) spill_refused_ = true;
    // What was held is older than text and goes first; only the bytes the file took are erased, so
    // an unwritten tail stays in memory.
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

void HeldText::Take(std::size_t bytes,
                    const std::function<void(const char* text, std::size_t size)>& take) {
  char chunk[1 << 16];
  while (bytes > 0 && taken_ < spilled_) {
    std::size_t want = spilled_ - taken_ < bytes ? spilled_ - taken_ : bytes;
    if (want > sizeof chunk) want = sizeof chunk;
    // Reading at an explicit offset leaves the file position, where write appends, unmoved.
    const ssize_t got = pread(fileno(spill_.get()), chunk, want, static_cast<off_t>(taken_));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // What the file cannot give back is passed over, not repeated.
      bytes -= bytes < spilled_ - taken_ ? bytes : spilled_ - taken_;
      taken_ = spilled_;
      break;
    }
    take(chunk, static_cast<std::size_t>(got));
    taken_ += static_cast<std::size_t>(got);
    bytes -= static_cast<std::size_t>(got);
  }
  // With bytes at 0 the subtraction may wrap, but the next line then returns before using it.
  // Otherwise the file part is used up: of 80 bytes wanted with 60 left in the file, 20 come from
  // memory_.
  const std::size_t in_memory = taken_ - spilled_;
  if (bytes == 0 || in_memory >= memory_.size()) return;
  const std::size_t now = memory_.size() - in_memory < bytes ? memory_.size() - in_memory : bytes;
  take(memory_.data() + in_memory, now);
  taken_ += now;
}

void HeldText::Clear() {
  spill_.reset();
  spilled_ = 0;
  spill_refused_ = false;
  // Swapping with an empty string gives the buffer back, where clear() may keep its capacity.
  std::string().swap(memory_);
  taken_ = 0;
}

void HeldText::PrintTo(std::ostream& out) {
  Take(spilled_ + memory_.size(), [&out](const char* text, std::size_t size) {
    out.write(text, static_cast<std::streamsize>(size));
  });
  out << std::flush;
  Clear();
}
