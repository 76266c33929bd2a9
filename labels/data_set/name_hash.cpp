/*
 * Folds a name into 64 bits byte by byte, wrapping on overflow.
 */
#include "labels/data_set/name_hash.h"

std::uint64_t Fnv1a64(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  // Unsigned, so that bytes above 127 hash alike whether plain char is signed or not.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}
