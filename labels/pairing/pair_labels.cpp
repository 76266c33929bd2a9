/*
 * Matches two label maps path by path and words a failed match for the user. PairLabels settles
 * sizes and emptiness before the first callback, so only a path without ground truth can end it
 * after pairs were handed on.
 */
#include "labels/pairing/pair_labels.h"

#include "messages/terminal_text.h"

TLabelPairing PairLabels(const TLabelMap& ground_truth, const TLabelMap& predicted,
                         const LabelPairHandler& on_pair) {
  TLabelPairing pairing;
  // With equal sizes and unique keys, finding every predicted path in ground_truth also proves
  // that no ground truth path is left over.
  if (ground_truth.size() != predicted.size()) {
    pairing.result = PairingResult::kDifferentSizes;
    return pairing;
  }
  // The sizes are equal by now, so one check covers both maps.
  if (ground_truth.empty()) {
    pairing.result = PairingResult::kEmpty;
    return pairing;
  }
  for (const auto& [path, label] : predicted) {
    auto truth = ground_truth.find(path);
    if (truth == ground_truth.end()) {
      pairing.result = PairingResult::kNoGroundTruth;
      pairing.unpaired_path = path;
      return pairing;
    }
    on_pair(path, truth->second, label);
  }
  return pairing;
}

std::string PairingFailureMessage(const TLabelPairing& pairing, bool escape_names) {
  switch (pairing.result) {
    case PairingResult::kDifferentSizes:
      return "Error! Files with predicted and ground truth labels have different number of "
             "samples.";
    case PairingResult::kEmpty:
      return "Error! Dataset is empty.";
    case PairingResult::kNoGroundTruth:
      return "Error! File " +
             (escape_names ? EscapeControlCharacters(pairing.unpaired_path)
                           : pairing.unpaired_path) +
             " has no ground truth label.";
    case PairingResult::kPaired:
      break;
  }
  // Reached for kPaired, which has no failure to word.
  return "";
}
