#pragma once
// A hash of a name that is the same on every run and machine, for decisions
// that must not depend on the order of a list or a folder: which list a
// picture goes to, which fold it belongs to.

#include <cstdint>
#include <string>

// FNV-1a, 64 bits, of the bytes of text.
std::uint64_t Fnv1a64(const std::string& text);
