/*
 * Hashes the text's bytes alone, without the 0 byte AddText adds.
 */
#include "labels/splitting/name_hash.h"

std::uint64_t Fnv1a64(const std::string& text) {
  Fnv1aHash hash;
  hash.AddBytes(text.data(), text.size());
  return hash.value();
}
