/*
 * Serves reads by offset from memory or from an open file, and reads in order on top of them.
 * ByteCursor keeps its own offset and fetches through ByteSource::Read, so a short read there ends
 * its reads short too.
 */
#include "files/byte_source.h"

#include <algorithm>
#include <cstring>

#include "files/read_whole_file.h"

std::size_t ByteSource::Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) const {
  // Keeps size_ - offset below from wrapping around; with size 10, offset 8 and count 5, wanted is
  // 2.
  if (offset >= size_) return 0;
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (held_ != nullptr) {
    std::memcpy(out, held_->data() + offset, wanted);
    return wanted;
  }
  return ReadFileUpTo(fd_, offset, wanted, out);
}

void ByteSource::ReadAll(std::vector<std::uint8_t>* bytes) const {
  bytes->resize(static_cast<std::size_t>(size_));
  // Cut to the bytes really read, so that a file that shrank leaves no tail of zeros.
  bytes->resize(Read(0, bytes->size(), bytes->data()));
}

std::size_t ByteCursor::Read(void* out, std::size_t count) {
  if (source_.held() != nullptr || count >= kBufferBytes) {
    const std::size_t got = source_.Read(offset_, count, static_cast<std::uint8_t*>(out));
    offset_ += got;
    return got;
  }
  auto* to = static_cast<std::uint8_t*>(out);
  std::size_t given = 0;
  while (given < count) {
    // Holds for the empty buffer at the start and whenever Seek or a large read took offset_
    // outside it; a seek within it costs no new read.
    if (offset_ < buffer_start_ || offset_ >= buffer_start_ + buffer_.size()) {
      buffer_.resize(kBufferBytes);
      buffer_.resize(source_.Read(offset_, kBufferBytes, buffer_.data()));
      buffer_start_ = offset_;
      if (buffer_.empty()) break;
    }
    const std::size_t at = static_cast<std::size_t>(offset_ - buffer_start_);
    const std::size_t taken = std::min(count - given, buffer_.size() - at);
    std::memcpy(to + given, buffer_.data() + at, taken);
    given += taken;
    offset_ += taken;
  }
  return given;
}
