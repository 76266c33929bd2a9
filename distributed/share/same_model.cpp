#include "distributed/share/same_model.h"

#include <linear.h>

#include <cstdint>
#include <stdexcept>

#include "labels/splitting/name_hash.h"
#include "distributed/job/stop_together.h"
#include "messages/quoted_path.h"

namespace {

// Everything of the model that a prediction uses; 0 for an empty holder.
std::uint64_t ModelFingerprint(const model* held) {
  if (held == nullptr) return 0;
  Fnv1aHash print;
  print.AddNumber(held->param.solver_type);
  print.AddNumber(held->nr_class);
  print.AddNumber(held->nr_feature);
  print.AddNumber(held->bias);
  for (int k = 0; k < held->nr_class; ++k) print.AddNumber(held->label[k]);
  // The weights' layout as LIBLINEAR keeps it: one column for two classes
  // (but for the Crammer-Singer solver), a column a class otherwise.
  const std::size_t features = static_cast<std::size_t>(held->nr_feature) + (held->bias >= 0);
  const std::size_t columns = held->nr_class == 2 && held->param.solver_type != MCSVM_CS
                                  ? 1
                                  : static_cast<std::size_t>(held->nr_class);
  for (std::size_t k = 0; k < features * columns; ++k) print.AddNumber(held->w[k]);
  // An empty holder is 0, a model never is.
  return print.value() == 0 ? 1 : print.value();
}

}  // namespace

void RequireSameModel(const TModel& model, const std::string& model_path,
                      const ProcessGroup& group) {
  const int other = FirstRankDiffering(ModelFingerprint(model.get()), group);
  if (other < 0) return;
  const bool first_loads = FirstProcessSays(model.get() != nullptr, group);
  const bool other_loads = ProcessSays(other, model.get() != nullptr, group);
  const std::string process = "process " + std::to_string(other);
  std::string what;
  if (!first_loads) {
    what = "process 0 cannot load it, " + process + " can";
  } else if (!other_loads) {
    what = process + " cannot load it";
  } else {
    what = process + " loads another model than process 0";
  }
  StopTogether(group, std::make_exception_ptr(std::runtime_error(
                          "Cannot predict: the model file " + QuotedPath(model_path) +
                          " does not read the same on every process: " + what)));
}
