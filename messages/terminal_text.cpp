#include "messages/terminal_text.h"

#include <unistd.h>

bool IsTerminal(std::FILE* stream) {
  return isatty(fileno(stream)) == 1;
}

std::string EscapeControlCharacters(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20) {
      const char escaped[] = {'\\', static_cast<char>('0' + (c >> 6)),
                              static_cast<char>('0' + ((c >> 3) & 7)),
                              static_cast<char>('0' + (c & 7))};
      out.append(escaped, sizeof escaped);
    } else if (c == 0x7f) {
      out += "\\x7f";
    } else {
      out += ch;
    }
  }
  return out;
}

std::string ForTerminal(const std::string& text, std::FILE* stream) {
  return IsTerminal(stream) ? EscapeControlCharacters(text) : text;
}
