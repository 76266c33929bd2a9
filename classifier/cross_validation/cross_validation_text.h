#pragma once
// The lines a cross-validation prints: on standard output the folds'
// precisions and the search's table and choice, which are the same on every
// run; on standard error how long each step took, which is not.

#include <cstddef>
#include <string>

#include "classifier/cross_validation/cost_grid.h"
#include "classifier/cross_validation/fold_training.h"

// A cost as the shortest decimal text that reads back as the same double,
// so that a printed choice given to --cost trains the same model.
std::string CostText(double cost);

std::string FoldsHeading(int folds, double cost);
// fold counts from 0; shown from 1.
std::string FoldLine(int fold, const FoldResult& result);
std::string MeanLine(const FoldPrecisions& precision);

std::string SearchHeading(int folds, std::size_t images);
std::string TableHeader();
std::string TableRow(const GridPoint& point);
std::string ChoiceLine(const GridPoint& best);
std::string TimeLine(const GridPoint& point, int folds, double seconds);
