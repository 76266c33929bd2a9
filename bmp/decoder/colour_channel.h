#pragma once
// One colour channel of a bitfields (or 16-bit) pixel: the mask picks a run
// of b bits whose value v reads as round(v * 255 / (2^b - 1)).

#include <array>
#include <cstdint>
#include <string>

struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  std::array<std::uint8_t, 256> table{};  // the scaled values when bits <= 8

  std::uint8_t Read(std::uint32_t pixel) const {
    const std::uint32_t v = (pixel & mask) >> shift;
    if (bits <= 8) return table[v];
    const std::uint64_t max = (static_cast<std::uint64_t>(1) << bits) - 1;
    return static_cast<std::uint8_t>((v * 510ULL + max) / (2 * max));
  }
};

// Empty when the mask is usable, else why not; name ("red", ...) opens the
// reason. A zero mask makes a channel that reads as 0.
std::string MakeChannel(const char* name, std::uint32_t mask, int bits_per_pixel, Channel* channel);

// A mask as it appears in refusals: "0x0000F800".
std::string MaskText(std::uint32_t mask);
