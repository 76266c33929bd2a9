#pragma once
// A small fixed generator for the synthetic picture sets: the same numbers on
// every machine and standard library, so the same arguments give the same files.

#include <cstdint>

class XorshiftRandom {
 public:
  explicit XorshiftRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}

  // Uniform in [0, 1), 24 bits of resolution.
  double Uniform() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>((state_ >> 11) & 0xFFFFFF) / double(0x1000000);
  }

 private:
  std::uint64_t state_;
};
