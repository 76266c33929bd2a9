#pragma once
// Compares predicted labels with the ground truth.

#include <iosfwd>

#include "labels/pairing/label_map.h"

// Writes "Precision: " and the share of predicted paths whose label equals the
// ground truth, or one of three error messages (different numbers of paths,
// no paths at all, a predicted path without ground truth). Returns true only
// when it wrote a precision. With escape_names the path in a message has its
// control characters escaped, for a terminal.
bool TestLabels(const TLabelMap& ground_truth, const TLabelMap& predicted, std::ostream& out,
                bool escape_names);
// The same on standard output, escaped when that is a terminal.
bool TestLabels(const TLabelMap& ground_truth, const TLabelMap& predicted);
