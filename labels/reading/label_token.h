#pragma once
// A label as every list and names file writes it: a signed 32-bit decimal
// number that is a whole token ("9.0", "0x10" or "7x" are none).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "characters/c_locale.h"

enum class LabelToken { kLabel, kNotANumber, kOutOfRange };

struct ParsedLabel {
  LabelToken kind;
  // The label; 0 for no number, the nearest limit for one out of range.
  std::int32_t value;
};

// Reads an optional sign and the digits after it from bytes, which has
// int Peek() (the next byte, or -1 at the end) and void Advance(). The token
// ends at white space or the end; the bytes of a number are taken, and
// reading stops at the first byte that cannot continue one.
template <typename Bytes>
ParsedLabel ReadLabelToken(Bytes* bytes) {
  bool negative = false;
  int c = bytes->Peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    bytes->Advance();
    c = bytes->Peek();
  }
  if (c < 0 || !IsDigit(static_cast<char>(c))) return {LabelToken::kNotANumber, 0};
  // Past this magnitude the value is out of range whatever follows; the
  // digits are still taken without growing it.
  constexpr std::int64_t kBeyond = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  for (; c >= 0 && IsDigit(static_cast<char>(c)); c = bytes->Peek()) {
    if (magnitude < kBeyond) magnitude = magnitude * 10 + (c - '0');
    bytes->Advance();
  }
  if (c >= 0 && !IsSpace(static_cast<char>(c))) {
    return {LabelToken::kNotANumber, 0};
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return {LabelToken::kOutOfRange, std::numeric_limits<std::int32_t>::max()};
  }
  if (value < std::numeric_limits<std::int32_t>::min()) {
    return {LabelToken::kOutOfRange, std::numeric_limits<std::int32_t>::min()};
  }
  return {LabelToken::kLabel, static_cast<std::int32_t>(value)};
}

// The label at the start of text; *length is set to the bytes taken.
inline ParsedLabel ReadLabelToken(std::string_view text, std::size_t* length) {
  struct TextBytes {
    std::string_view text;
    std::size_t at;
    int Peek() const { return at < text.size() ? static_cast<unsigned char>(text[at]) : -1; }
    void Advance() { ++at; }
  } bytes{text, 0};
  const ParsedLabel label = ReadLabelToken(&bytes);
  *length = bytes.at;
  return label;
}
