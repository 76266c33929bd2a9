#include "evaluate/test_labels.h"

#include <iostream>

#include "messages/terminal_text.h"

bool TestLabels(const TLabelMap& ground_truth, const TLabelMap& predicted, std::ostream& out,
                bool escape_names) {
  if (ground_truth.size() != predicted.size()) {
    out << "Error! Files with predicted and ground truth labels have different number of samples."
        << std::endl;
    return false;
  }
  if (ground_truth.empty()) {
    // The one message without a line end.
    out << "Error! Dataset is empty." << std::flush;
    return false;
  }
  std::size_t matches = 0;
  for (const auto& [path, label] : predicted) {
    auto truth = ground_truth.find(path);
    if (truth == ground_truth.end()) {
      out << "Error! File " << (escape_names ? EscapeControlCharacters(path) : path)
          << " has no ground truth label." << std::endl;
      return false;
    }
    if (truth->second == label) ++matches;
  }
  double precision = static_cast<double>(matches) / static_cast<double>(ground_truth.size());
  out << "Precision: " << precision << std::endl;
  return true;
}

bool TestLabels(const TLabelMap& ground_truth, const TLabelMap& predicted) {
  return TestLabels(ground_truth, predicted, std::cout, IsTerminal(stdout));
}
