#pragma once
// Compares two LIBLINEAR model records field by field: what ReadModelFile
// makes of a file against what load_model makes of it.

#include <linear.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "classifier/model/model_file_size.h"

// "" when the records are equal in every field that load_model sets (the
// training settings eps, C and p it leaves unset), numbers bit for bit;
// otherwise the first field that differs.
inline std::string ModelDifference(const model& ours, const model& theirs) {
  if (ours.param.solver_type != theirs.param.solver_type) return "solver_type";
  if (ours.param.nr_weight != theirs.param.nr_weight) return "nr_weight";
  if (ours.param.weight_label != nullptr || theirs.param.weight_label != nullptr) {
    return "weight_label";
  }
  if (ours.param.weight != nullptr || theirs.param.weight != nullptr) return "weight";
  if (ours.param.init_sol != nullptr || theirs.param.init_sol != nullptr) return "init_sol";
  if (ours.nr_class != theirs.nr_class) return "nr_class";
  if (ours.nr_feature != theirs.nr_feature) return "nr_feature";
  if (std::memcmp(&ours.bias, &theirs.bias, sizeof ours.bias) != 0) return "bias";
  if ((ours.label == nullptr) != (theirs.label == nullptr)) return "label";
  if (ours.label != nullptr &&
      std::memcmp(ours.label, theirs.label,
                  sizeof(int) * static_cast<std::size_t>(ours.nr_class)) != 0) {
    return "label";
  }
  const std::uintmax_t weights = ModelWeightCount(ShapeOf(ours));
  for (std::uintmax_t i = 0; i < weights; ++i) {
    if (std::memcmp(&ours.w[i], &theirs.w[i], sizeof(double)) != 0) {
      return "w[" + std::to_string(i) + "]";
    }
  }
  return "";
}
