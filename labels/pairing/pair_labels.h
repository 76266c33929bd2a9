#pragma once
// Pairs predicted labels with the ground truth by full image path: the one
// rule by which every tool here compares two label lists.

#include <cstdint>
#include <functional>
#include <string>

#include "labels/pairing/label_map.h"

enum class PairingResult { kPaired, kDifferentSizes, kEmpty, kNoGroundTruth };

struct TLabelPairing {
  PairingResult result = PairingResult::kPaired;
  // The first predicted path without ground truth, for kNoGroundTruth.
  std::string unpaired_path;
};

using LabelPairHandler =
    std::function<void(const std::string& path, std::int32_t truth, std::int32_t predicted)>;

// Checks that the maps hold the same number of paths and are not empty, then
// hands every predicted path in ascending order to on_pair with both labels.
// Stops at the first predicted path that has no ground truth; the pairs
// handed on before it then do not make a comparison.
TLabelPairing PairLabels(const TLabelMap& ground_truth, const TLabelMap& predicted,
                         const LabelPairHandler& on_pair);

// The message for a pairing that failed, without line end: "Error! ...". With
// escape_names the path in it has its control characters escaped, for a
// terminal.
std::string PairingFailureMessage(const TLabelPairing& pairing, bool escape_names = false);
