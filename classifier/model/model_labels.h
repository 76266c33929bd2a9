#pragma once
// The labels a model can predict.

#include <vector>

#include "classifier/model/model.h"

// The held model's class labels in LIBLINEAR's order; none for an empty
// holder or a model that is not a classification model.
std::vector<int> ModelLabels(const TModel& model);
