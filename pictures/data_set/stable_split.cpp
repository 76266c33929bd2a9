#include "pictures/data_set/stable_split.h"

double SplitPosition(const std::string& relative_path) {
  // 53 bits fit a double exactly, so the position is the same everywhere.
  return static_cast<double>(Fnv1a64(relative_path) >> 11) * (1.0 / 9007199254740992.0);
}

std::vector<bool> ChooseTestPictures(const std::vector<double>& positions, double share) {
  std::vector<bool> test(positions.size(), false);
  for (std::size_t i = 0; i < positions.size(); ++i) test[i] = positions[i] < share;
  return test;
}
