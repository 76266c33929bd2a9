#pragma once
// Costs weighted by class, so that a small class counts as much as a large
// one: each class's cost is multiplied by
//   (pictures in the list) / (classes × pictures of that class),
// which is 1 for every class of a balanced list.

#include <cstdint>
#include <vector>

struct ClassWeights {
  std::vector<std::int32_t> labels;  // ascending
  std::vector<double> weights;       // one per label
};

// The balancing weights of the classes of labels (one entry per picture).
ClassWeights BalancingWeights(const std::vector<std::int32_t>& labels);

// The same from each class's count of pictures (classes in any order, each
// once, every count above 0).
ClassWeights BalancingWeights(const std::vector<std::int32_t>& classes,
                              const std::vector<std::uint64_t>& counts);

// The weight of label in weights, 1 when weights do not name it (no weights
// at all: every class weighs 1).
double WeightOf(const ClassWeights& weights, std::int32_t label);
