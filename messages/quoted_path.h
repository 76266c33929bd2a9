#pragma once
// One way to show a name: control characters, DEL, double quotes and
// backslashes become "\x" and two hex digits, every other byte (UTF-8
// included) stays. No name can then break a line or a quoted text, and the
// original can always be read back: a backslash in the text always begins
// an escape.

#include <cstddef>
#include <cstdio>
#include <string>

// C0 controls and DEL: the bytes that can break a line or steer a terminal.
inline bool IsControlByte(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

// The first max_shown bytes of text, each byte for which escape holds
// written as "\x" and two hex digits: the one escape every shown text uses.
template <typename Escape>
std::string WithHexEscapes(const std::string& text, Escape escape,
                           std::size_t max_shown = std::string::npos) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < max_shown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (escape(c)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The first max_shown bytes of text, escaped as above.
inline std::string EscapedName(const std::string& text, std::size_t max_shown = std::string::npos) {
  return WithHexEscapes(
      text, [](unsigned char c) { return IsControlByte(c) || c == '"' || c == '\\'; }, max_shown);
}

// A path in double quotes for a one-line message, escaped; texts longer than
// max_shown bytes are cut and end in "...".
inline std::string QuotedPath(const std::string& path, std::size_t max_shown = std::string::npos) {
  return "\"" + EscapedName(path, max_shown) + (path.size() > max_shown ? "..." : "") + "\"";
}

// The most bytes of a value typed on the command line that a message shows.
constexpr std::size_t kLongestValueShown = 40;

// A value typed on the command line, as a message about it shows it: in
// double quotes, escaped, cut after kLongestValueShown bytes.
inline std::string QuotedValue(const std::string& value) {
  return QuotedPath(value, kLongestValueShown);
}
