#pragma once
// The folds of a list for cross-validation. Each class is dealt over the
// folds in turn, its pictures in the order of a stable hash of their names,
// the classes in ascending label order and each going on where the last one
// stopped: every class is spread as evenly as it can be, the folds differ in
// size by one picture at most, and the same entries give the same folds on
// every run and machine, in whatever order the list holds them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The fold, 0 to folds - 1, of each entry. names are the pictures' names as
// the list gives them (without the list's folder, so that a moved data set
// keeps its folds); labels has one label per name. folds > 0.
std::vector<int> StratifiedFolds(const std::vector<std::string>& names,
                                 const std::vector<std::int32_t>& labels, int folds);
