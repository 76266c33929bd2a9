#include "report/page/html_text.h"

#include <cstddef>
#include <cstdio>

namespace {

// The code point of the bidirectional control whose UTF-8 form begins at
// text[i] (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), or 0.
// Such a character would reorder the text around it as the page shows it.
unsigned BidiControlAt(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t at) {
    return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
  };
  if (byte(i) == 0xD8 && byte(i + 1) == 0x9C) return 0x061C;
  if (byte(i) != 0xE2) return 0;
  const unsigned last = byte(i + 2);
  if (byte(i + 1) == 0x80 && (last == 0x8E || last == 0x8F || (last >= 0xAA && last <= 0xAE))) {
    return 0x2000 + (last - 0x80);
  }
  if (byte(i + 1) == 0x81 && last >= 0xA6 && last <= 0xA9) return 0x2040 + (last - 0x80);
  return 0;
}

}  // namespace

std::string HtmlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const unsigned char byte = static_cast<unsigned char>(c);
    if (const unsigned bidi = BidiControlAt(text, i); bidi != 0) {
      char shown[32];  // room for any unsigned, not only the four digits a control has
      std::snprintf(shown, sizeof shown, "&lt;U+%04X&gt;", bidi);
      out += shown;
      i += bidi == 0x061C ? 1 : 2;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
          out += "&#xFFFD;";
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += kDigits[(group >> 6) & 63];
    out += kDigits[group & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (left == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left == 2 ? kDigits[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}
