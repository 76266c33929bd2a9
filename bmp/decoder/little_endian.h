#pragma once
// Field reads of the little-endian numbers that BMP files are made of.

#include <cstdint>

inline std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Two's complement without relying on the implementation's conversion.
inline std::int64_t I32(const std::uint8_t* p) {
  const std::uint32_t u = U32(p);
  return u < 0x80000000U ? static_cast<std::int64_t>(u)
                         : static_cast<std::int64_t>(u) - (static_cast<std::int64_t>(1) << 32);
}
