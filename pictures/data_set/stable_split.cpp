#include "pictures/data_set/stable_split.h"

#include <algorithm>

double SplitPosition(const std::string& relative_path) {
  // 53 bits fit a double exactly, so the position is the same everywhere.
  return static_cast<double>(Fnv1a64(relative_path) >> 11) * (1.0 / 9007199254740992.0);
}

std::vector<bool> ChooseTestPictures(const std::vector<double>& positions, double share) {
  std::vector<bool> test(positions.size(), false);
  if (share <= 0 || positions.size() < 2) return test;
  std::size_t tests = 0;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    test[i] = positions[i] < share;
    tests += test[i] ? 1 : 0;
  }
  if (tests == 0) {
    test[static_cast<std::size_t>(std::min_element(positions.begin(), positions.end()) -
                                  positions.begin())] = true;
  } else if (tests == positions.size()) {
    test[static_cast<std::size_t>(std::max_element(positions.begin(), positions.end()) -
                                  positions.begin())] = false;
  }
  return test;
}
