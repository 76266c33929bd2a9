#pragma once
// How many different labels a list's entries have: its number of classes.

#include <algorithm>
#include <cstddef>
#include <vector>

// Label is std::int32_t as read from a list, or double as LIBLINEAR holds it.
template <typename Label>
std::size_t NumberOfDistinctLabels(std::vector<Label> labels) {
  std::sort(labels.begin(), labels.end());
  return static_cast<std::size_t>(std::unique(labels.begin(), labels.end()) - labels.begin());
}
