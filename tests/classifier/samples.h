#pragma once
// Small separable feature sets built in memory.

#include <cstdint>
#include <vector>

#include "extraction/data_set.h"

namespace classifier_test {

// Each class lights its own pair of features, with a little of the others'
// so that the rows are not all alike; sample s of a class varies slightly.
inline TFeatures SeparableSamples(const std::vector<std::int32_t>& labels, int per_class,
                                  int length = 24) {
  TFeatures samples;
  for (std::size_t c = 0; c < labels.size(); ++c) {
    for (int s = 0; s < per_class; ++s) {
      std::vector<float> features(static_cast<std::size_t>(length), 0.0f);
      const std::size_t home = (2 * c) % static_cast<std::size_t>(length);
      features[home] = 1.0f;
      features[home + 1] = 0.5f + 0.05f * static_cast<float>(s);
      features[static_cast<std::size_t>(length) - 1 - c] += 0.1f * static_cast<float>(s % 3);
      samples.emplace_back(features, labels[c]);
    }
  }
  return samples;
}

}  // namespace classifier_test
