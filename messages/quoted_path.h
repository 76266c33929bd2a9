#pragma once
// A path in double quotes for a one-line message: control characters, quotes
// and backslashes are escaped, so that no name can break the line. Texts
// longer than max_shown bytes are cut and end in "...".

#include <cstddef>
#include <cstdio>
#include <string>

inline std::string QuotedPath(const std::string& path, std::size_t max_shown = std::string::npos) {
  std::string out = "\"";
  for (std::size_t i = 0; i < path.size() && i < max_shown; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (path.size() > max_shown) out += "...";
  return out + "\"";
}
