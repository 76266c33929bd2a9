#pragma once
// FNV-1a, 64 bits: a hash that is the same on every run and machine, for
// decisions that must not depend on the order of a list or a folder (which
// list a picture goes to, which fold it belongs to), and fed piece by piece
// for a fingerprint of what a process read, to compare with the others'.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

class Fnv1aHash {
 public:
  void AddBytes(const void* data, std::size_t size) {
    const auto* byte = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < size; ++k) {
      value_ ^= byte[k];
      value_ *= 1099511628211ull;
    }
  }

  // The text and a 0 byte after it, so that "ab" + "c" differs from "a" + "bc".
  void AddText(const std::string& text) {
    AddBytes(text.data(), text.size());
    AddBytes("", 1);
  }

  // A number by its bytes, least significant first whatever the machine.
  template <typename Number>
  void AddNumber(Number number) {
    unsigned char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    if (!LittleEndian()) {
      for (std::size_t k = 0; k < sizeof number / 2; ++k) {
        std::swap(bytes[k], bytes[sizeof number - 1 - k]);
      }
    }
    AddBytes(bytes, sizeof number);
  }

  std::uint64_t value() const { return value_; }

 private:
  static bool LittleEndian() {
    const std::uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
  }

  std::uint64_t value_ = 14695981039346656037ull;
};

// FNV-1a, 64 bits, of the bytes of text.
std::uint64_t Fnv1a64(const std::string& text);
