/*
 * Rewrites control bytes as hex escapes only when the destination stream is a terminal, which
 * isatty on its descriptor decides.
 */
#include "messages/terminal_text.h"

#include <unistd.h>

#include "messages/quoted_path.h"

bool IsTerminal(std::FILE* stream) {
  return isatty(fileno(stream)) == 1;
}

std::string EscapeControlCharacters(const std::string& text) {
  return WithHexEscapes(text, IsControlByte);
}

std::string ForTerminal(const std::string& text, std::FILE* stream) {
  return IsTerminal(stream) ? EscapeControlCharacters(text) : text;
}
