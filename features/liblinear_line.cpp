#include "features/liblinear_line.h"

#include <cstddef>

std::string LibLinearLine(std::int32_t label, const std::vector<float>& features) {
  std::string line = std::to_string(label);
  char entry[48];
  for (std::size_t j = 0; j < features.size(); ++j) {
    if (features[j] == 0.0f) continue;
    const int length =
        std::snprintf(entry, sizeof entry, " %zu:%.9g", j + 1, static_cast<double>(features[j]));
    if (length > 0) line.append(entry, static_cast<std::size_t>(length));
  }
  line += '\n';
  return line;
}
