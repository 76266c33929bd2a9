/*
 * Looks for one tag in the first directory of a TIFF block, in the byte order the block declares.
 * Numbers outside the block read as 0, so a directory beyond its end has no entries and the answer
 * is 1.
 */
#include "pictures/orientation/exif_orientation.h"

namespace {

constexpr std::uint32_t kOrientationTag = 274;

}  // namespace

int ExifOrientation(const std::uint8_t* block, std::size_t size) {
  if (block == nullptr || size < 8) return 1;
  const bool little = block[0] == 'I' && block[1] == 'I';
  if (!little && !(block[0] == 'M' && block[1] == 'M')) return 1;
  // 0 for a number that does not lie wholly inside the block.
  auto number = [&](std::size_t offset, int count) -> std::uint32_t {
    if (offset > size || static_cast<std::size_t>(count) > size - offset) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      const std::size_t at = offset + static_cast<std::size_t>(little ? count - 1 - i : i);
      value = value << 8 | block[at];
    }
    return value;
  };
  const std::size_t directory = number(4, 4);
  const std::uint32_t entries = number(directory, 2);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + 12 * static_cast<std::size_t>(i);
    if (entry > size || size - entry < 12) break;
    if (number(entry, 2) != kOrientationTag) continue;
    // A 16-bit value fills the first half of the 4-byte field, so a big-endian 00 06 00 00 gives
    // 6. The first entry with the tag decides.
    const std::uint32_t value = number(entry + 8, 2);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}
