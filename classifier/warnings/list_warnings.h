#pragma once
// Warnings about a list that hardly fits its use: a model that knows none of
// its labels, nearly a class per picture, or classes too small for the folds
// of a cross-validation. Each is one line, or empty when
// there is nothing to say; the caller prints it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "classifier/model/model.h"

// A model that knows none of the list's labels was most likely made for
// other data; its predictions cannot match the list. Nothing is said of a
// model that knows no labels at all (not loaded, or not a classifier).
std::string ForeignModelWarning(const TModel& model, const std::string& model_path,
                                const std::vector<std::int32_t>& list_labels,
                                const std::string& list_path);

// More than one class for every two pictures is most likely a list whose
// labels are not classes (a running number, say); LIBLINEAR's weights grow
// with the number of classes.
std::string ManyClassesWarning(std::size_t classes, std::size_t pictures,
                               const std::string& list_path);

// A class of fewer pictures than folds is missing from the tests of some
// folds, and its share of their precision is measured on one picture or
// none. Names the first few such classes (labels ascending).
std::string SmallClassesWarning(const std::vector<std::int32_t>& labels, int folds,
                                const std::string& list_path);
