/*
 * Counts how predictions fall against the truth and looks single counts up. BuildConfusion tallies
 * each pair PairLabels hands it in a local TConfusion and passes that on only when the pairing
 * succeeds, so no partial counts reach the caller.
 */
#include "report/page/confusion.h"

#include <algorithm>

TLabelPairing BuildConfusion(const TLabelMap& ground_truth, const TLabelMap& predicted,
                             TConfusion* confusion) {
  TConfusion built;
  const TLabelPairing pairing =
      PairLabels(ground_truth, predicted,
                 [&built](const std::string& path, std::int32_t truth, std::int32_t label) {
                   ++built.cells[{truth, label}];
                   ++built.truth_totals[truth];
                   ++built.predicted_totals[label];
                   ++built.images;
                   if (truth == label) {
                     ++built.correct;
                   } else {
                     built.misclassified.push_back({path, truth, label});
                   }
                 });
  if (pairing.result != PairingResult::kPaired) {
    *confusion = TConfusion{};
    return pairing;
  }
  // Truth labels {0, 2} and predicted labels {1, 2} give 0, 2, 1, 2, which becomes 0, 1, 2. unique
  // drops only equal neighbours, so the sort must come first.
  for (const auto& total : built.truth_totals) built.classes.push_back(total.first);
  for (const auto& total : built.predicted_totals) built.classes.push_back(total.first);
  std::sort(built.classes.begin(), built.classes.end());
  built.classes.erase(std::unique(built.classes.begin(), built.classes.end()), built.classes.end());
  *confusion = std::move(built);
  return pairing;
}

std::size_t CellCount(const TConfusion& confusion, std::int32_t truth, std::int32_t predicted) {
  // find works on a const map, where [] does not, and a pair never met counts as 0.
  auto cell = confusion.cells.find({truth, predicted});
  return cell == confusion.cells.end() ? 0 : cell->second;
}
