#include "features/liblinear_line.h"

#include <charconv>
#include <cstddef>

std::string LibLinearLine(std::int32_t label, const std::vector<float>& features) {
  std::string line = std::to_string(label);
  // " index:value": at most 1 + 20 + 1 + 15 characters ("-1.23456789e-38").
  char entry[48];
  char* const end = entry + sizeof entry;
  for (std::size_t j = 0; j < features.size(); ++j) {
    if (features[j] == 0.0f) continue;
    char* at = entry;
    *at++ = ' ';
    at = std::to_chars(at, end, j + 1).ptr;
    *at++ = ':';
    // printf's "%.9g", as the standard defines this form, many times faster.
    at =
        std::to_chars(at, end, static_cast<double>(features[j]), std::chars_format::general, 9).ptr;
    line.append(entry, at);
  }
  line += '\n';
  return line;
}
