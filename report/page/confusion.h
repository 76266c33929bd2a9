#pragma once
// What a comparison of predictions with the ground truth found, class by
// class: the counts behind the report page.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "labels/pairing/label_map.h"
#include "labels/pairing/pair_labels.h"

struct TMisclassified {
  std::string path;
  std::int32_t truth;
  std::int32_t predicted;
};

struct TConfusion {
  // Every label met in either list, ascending.
  std::vector<std::int32_t> classes;
  // (true label, predicted label) to the number of images; absent means 0.
  std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> cells;
  std::map<std::int32_t, std::size_t> truth_totals;
  std::map<std::int32_t, std::size_t> predicted_totals;
  // In ascending path order, the order in which evaluate visits them.
  std::vector<TMisclassified> misclassified;
  std::size_t images = 0;
  std::size_t correct = 0;
};

// Pairs the lists exactly as evaluate does. When the pairing fails the
// confusion is left empty and the result says why.
TLabelPairing BuildConfusion(const TLabelMap& ground_truth, const TLabelMap& predicted,
                             TConfusion* confusion);

std::size_t CellCount(const TConfusion& confusion, std::int32_t truth, std::int32_t predicted);
