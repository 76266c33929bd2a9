/*
 * Compares the first bytes of a text with the mark; a text shorter than the mark gives 0
 * uncompared.
 */
#include "labels/reading/byte_order_mark.h"

#include <cstring>

std::size_t ByteOrderMarkLength(const char* text, std::size_t size) {
  constexpr char kMark[] = "\xEF\xBB\xBF";
  // Less one for the literal's closing zero byte.
  constexpr std::size_t kLength = sizeof kMark - 1;
  return size >= kLength && std::memcmp(text, kMark, kLength) == 0 ? kLength : 0;
}
