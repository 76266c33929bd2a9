#pragma once
// How large a model file of given counts is: the one bound that the writer
// keeps and the reader enforces.

#include <cstdint>

struct model;

// The header's counts of a LIBLINEAR model file.
struct TModelShape {
  int solver_type = 0;
  int nr_class = 0;
  int nr_feature = 0;
  bool with_bias = false;
};

// How many weights the model holds: a row per feature (and one for the
// bias), each row one weight per class, or one for two classes (except for
// the solver that keeps both).
std::uintmax_t ModelWeightCount(const TModelShape& shape);

// The most bytes a model file of this shape takes as LIBLINEAR writes it
// (each number in its longest form), with room for line ends of two bytes:
// a larger file is not a model file of these counts.
std::uintmax_t ModelFileSizeLimit(const TModelShape& shape);

// The counts of a model held in memory.
TModelShape ShapeOf(const model& held);
