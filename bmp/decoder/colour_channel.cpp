/*
 * Splits a colour mask into a shift and a bit count and, for up to 8 bits, tabulates the scaled
 * values.
 */
#include "bmp/decoder/colour_channel.h"

#include <cstdio>

std::string MaskText(std::uint32_t mask) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", mask);
  return text;
}

std::string MakeChannel(const char* name, std::uint32_t mask, int bits_per_pixel,
                        Channel* channel) {
  *channel = Channel{};
  channel->mask = mask;
  // Zero must leave here: the shift loop below would find no set bit to stop at.
  if (mask == 0) return {};
  // Shifting by 32 would be undefined, and every mask fits 32 bits.
  if (bits_per_pixel < 32 && (mask >> bits_per_pixel) != 0) {
    return std::string(name) + " mask " + MaskText(mask) + " does not fit in " +
           std::to_string(bits_per_pixel) + " bits per pixel";
  }
  while (((mask >> channel->shift) & 1U) == 0) ++channel->shift;
  const std::uint32_t run = mask >> channel->shift;
  while (channel->bits < 32 && ((run >> channel->bits) & 1U) != 0) ++channel->bits;
  // 0xF0F0 shifts to 0xF0F: its run of 4 leaves 0xF0, a second run.
  if (channel->bits < 32 && (run >> channel->bits) != 0) {
    return std::string(name) + " mask " + MaskText(mask) + " is not one run of bits";
  }
  if (channel->bits <= 8) {
    const std::uint32_t max = (1U << channel->bits) - 1;
    for (std::uint32_t v = 0; v <= max; ++v) {
      // Adding max rounds to nearest: 5 bits, v = 16 gives (8160 + 31) / 62 = 132.
      channel->table[v] = static_cast<std::uint8_t>((v * 510U + max) / (2 * max));
    }
  }
  return {};
}
