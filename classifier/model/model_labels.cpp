#include "classifier/model/model_labels.h"

#include <linear.h>

std::vector<int> ModelLabels(const TModel& model) {
  const struct model* held = model.get();
  if (held == nullptr || check_regression_model(held)) return {};
  const int count = get_nr_class(held);
  if (count < 1) return {};
  // The model already holds this many labels, so the size is no surprise.
  std::vector<int> labels(static_cast<std::size_t>(count));
  get_labels(held, labels.data());
  return labels;
}
