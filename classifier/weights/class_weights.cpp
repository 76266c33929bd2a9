/*
 * Computes a cost factor per class that balances large and small classes, and looks it up by
 * label. The version taking labels counts them and hands over to the one taking counts, whose
 * ascending labels WeightOf relies on.
 */
#include "classifier/weights/class_weights.h"

#include <algorithm>

ClassWeights BalancingWeights(const std::vector<std::int32_t>& labels) {
  std::vector<std::int32_t> sorted = labels;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::int32_t> classes;
  std::vector<std::uint64_t> counts;
  for (auto first = sorted.begin(); first != sorted.end();) {
    // The sorted copy holds equal labels in one run, and the run's length is the count: 3, 7, 3
    // gives classes 3 and 7 with counts 2 and 1.
    const auto last = std::upper_bound(first, sorted.end(), *first);
    classes.push_back(*first);
    counts.push_back(static_cast<std::uint64_t>(last - first));
    first = last;
  }
  return BalancingWeights(classes, counts);
}

ClassWeights BalancingWeights(const std::vector<std::int32_t>& classes,
                              const std::vector<std::uint64_t>& counts) {
  // Sorting indices instead of the classes keeps each count paired with its class.
  std::vector<std::size_t> order(classes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&classes](std::size_t a, std::size_t b) { return classes[a] < classes[b]; });
  double total = 0;
  for (std::uint64_t count : counts) total += static_cast<double>(count);
  const double number_of_classes = static_cast<double>(classes.size());
  ClassWeights result;
  for (std::size_t i : order) {
    result.labels.push_back(classes[i]);
    // Counts 2 and 1 give 3 / (2 * 2) = 0.75 and 3 / (2 * 1) = 1.5, so both classes weigh 1.5 in
    // total.
    result.weights.push_back(total / (number_of_classes * static_cast<double>(counts[i])));
  }
  return result;
}

double WeightOf(const ClassWeights& weights, std::int32_t label) {
  const auto found = std::lower_bound(weights.labels.begin(), weights.labels.end(), label);
  if (found == weights.labels.end() || *found != label) return 1.0;
  return weights.weights[static_cast<std::size_t>(found - weights.labels.begin())];
}
