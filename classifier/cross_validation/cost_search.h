#pragma once
// What classify does before its training when asked to cross-validate:
// measure the folds' precision at the cost given, or walk the grid of costs
// and choose the one of the best mean precision.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "classifier/weights/class_weights.h"
#include "classifier/primal/compact_rows.h"

struct CrossValidationSettings {
  int folds = 5;
  bool search_cost = false;
  double cost = 0.01;    // the cost measured without a search
  ClassWeights weights;  // empty: every class weighs 1
  double eps = 0.01;     // the primal solver's tolerance (LIBLINEAR's default for it)
  int threads = 1;
};

// Cross-validates the rows of the list entries named names (as the list gives them, one per row),
// printing what it finds on out and the time of each step on notes. Returns the cost to train with:
// the chosen one, or settings.cost without a search. The rows must be at least settings.folds.
double CrossValidate(const CompactRows& rows, const std::vector<std::string>& names,
                     const CrossValidationSettings& settings, std::ostream& out,
                     std::ostream& notes);

// The largest squared norm of the rows, which bounds where the grid starts.
double LargestSquaredNorm(const CompactRows& rows);
