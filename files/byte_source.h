#pragma once
// A file's bytes as a decoder asks for them: held in memory (a file read
// whole), or read from an open file by offset as they are wanted, so that a
// large file is never held whole.

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteSource {
 public:
  // The bytes of a file read whole, which outlive the source.
  ByteSource(const std::vector<std::uint8_t>& bytes)  // NOLINT(google-explicit-constructor)
      : held_(&bytes), size_(bytes.size()) {}
  // The first size bytes of the open file fd, read with pread (its offset
  // left alone): a file that shrinks meanwhile reads short, never faults.
  ByteSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  std::uint64_t size() const { return size_; }
  // The bytes of a file read whole; null for one read from the file.
  const std::vector<std::uint8_t>* held() const { return held_; }

  // Up to count bytes from offset into out; fewer at the end (of size, or
  // of a file that shrank or cannot be read), none past it.
  std::size_t Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) const;

  // All of it, for the decoders that take a file at once: as much as a
  // file still has, as when it is read whole.
  void ReadAll(std::vector<std::uint8_t>* bytes) const;

 private:
  const std::vector<std::uint8_t>* held_ = nullptr;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// A source read in order from an offset, as decoders' read callbacks ask
// for it: a file through a buffer, so that the many small reads of headers
// and blocks cost no system call each; large reads go straight through.
class ByteCursor {
 public:
  explicit ByteCursor(const ByteSource& source) : source_(source) {}

  // Up to count bytes into out, fewer at the end.
  std::size_t Read(void* out, std::size_t count);
  void Seek(std::uint64_t offset) { offset_ = offset; }
  std::uint64_t offset() const { return offset_; }

 private:
  static constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
  const ByteSource& source_;
  std::uint64_t offset_ = 0;
  std::vector<std::uint8_t> buffer_;  // the file's bytes from buffer_start_
  std::uint64_t buffer_start_ = 0;
};
