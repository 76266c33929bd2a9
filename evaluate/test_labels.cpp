/*
 * Counts the pairs whose labels agree while PairLabels goes through both maps, then prints their
 * share of the ground truth, or the reason pairing failed.
 */
#include "evaluate/test_labels.h"

#include <iostream>

#include "labels/pairing/pair_labels.h"
#include "messages/terminal_text.h"

bool TestLabels(const TLabelMap& ground_truth, const TLabelMap& predicted, std::ostream& out,
                bool escape_names) {
  std::size_t matches = 0;
  const TLabelPairing pairing =
      PairLabels(ground_truth, predicted,
                 [&matches](const std::string&, std::int32_t truth, std::int32_t label) {
                   if (truth == label) ++matches;
                 });
  if (pairing.result != PairingResult::kPaired) {
    out << PairingFailureMessage(pairing, escape_names);
    // The empty data set's message is the one without a line end.
    if (pairing.result == PairingResult::kEmpty) {
      out << std::flush;
    } else {
      out << std::endl;
    }
    return false;
  }
  // Failed pairings, the empty set among them, have returned above, so the divisor is not zero; 3
  // matches of 4 print 0.75.
  double precision = static_cast<double>(matches) / static_cast<double>(ground_truth.size());
  out << "Precision: " << precision << std::endl;
  return true;
}

bool TestLabels(const TLabelMap& ground_truth, const TLabelMap& predicted) {
  return TestLabels(ground_truth, predicted, std::cout, IsTerminal(stdout));
}
