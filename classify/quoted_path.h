#pragma once
// A path in double quotes for a one-line message: control characters, quotes
// and backslashes are escaped, so that no name can break the line.

#include <cstdio>
#include <string>

inline std::string QuotedPath(const std::string& path) {
  std::string out = "\"";
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}
