#pragma once
// What evaluate does: reads the two lists and prints how well the
// predictions match the ground truth.

#include <string>

// Reads both label lists (a list that cannot be read ends the run through
// the reader's own message) and prints the precision on standard output, or
// why the lists cannot be compared. True only when it printed a precision.
bool EvaluatePredictions(const std::string& ground_truth_path, const std::string& predictions_path);
