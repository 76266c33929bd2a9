#include "classifier/classifier.h"

#include <linear.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "classifier/sparse_row.h"

namespace {

[[noreturn]] void ThrowRefusal(const char* operation, const std::string& reason) {
  throw std::runtime_error(std::string(operation) + " refused: " + reason);
}

[[noreturn]] void ThrowUnmet(const char* operation, const std::string& condition) {
  ThrowRefusal(operation, condition + " does not hold");
}

// Returns the vector length that every sample must have, or refuses.
int CheckedFeatureCount(const TFeatures& samples, const char* operation) {
  if (samples.empty()) ThrowUnmet(operation, "number_of_samples > 0");
  if (samples.size() > static_cast<std::size_t>(INT_MAX)) {
    ThrowUnmet(operation, "number_of_samples <= INT_MAX");
  }
  const std::size_t n = samples.front().first.size();
  if (n == 0) ThrowUnmet(operation, "number_of_features > 0");
  // Feature indices run from 1 to n in an int.
  if (n >= static_cast<std::size_t>(INT_MAX)) ThrowUnmet(operation, "number_of_features < INT_MAX");
  for (const auto& sample : samples) {
    if (sample.first.size() != n) {
      ThrowUnmet(operation, "every feature vector has number_of_features elements");
    }
  }
  return static_cast<int>(n);
}

// LIBLINEAR's training problem: all rows in one node array.
struct Problem {
  std::unique_ptr<double[]> y;
  std::unique_ptr<feature_node[]> nodes;
  std::unique_ptr<feature_node*[]> rows;
  problem record{};
};

// With non-const samples each vector is released right after its row is
// written. Going from the last sample to the first frees the most recently
// allocated vectors first, which lets the allocator hand their memory back
// while the node array fills.
template <typename Samples>
Problem BuildProblem(Samples& samples, int number_of_features) {
  const std::size_t l = samples.size();
  Problem built;
  built.y.reset(new double[l]);
  built.rows.reset(new feature_node*[l]);
  std::vector<std::size_t> row_start(l);
  std::size_t total = 0;
  for (std::size_t i = 0; i < l; ++i) {
    row_start[i] = total;
    total += SparseRowLength(samples[i].first);
  }
  // Not value-initialised: every node is written below, and untouched pages
  // stay out of the resident set until then.
  built.nodes.reset(new feature_node[total]);
  for (std::size_t i = 0; i < l; ++i) built.rows[i] = built.nodes.get() + row_start[i];
  for (std::size_t i = l; i-- > 0;) {
    built.y[i] = static_cast<double>(samples[i].second);
    WriteSparseRow(samples[i].first, built.rows[i]);
    if constexpr (!std::is_const_v<Samples>) std::vector<float>().swap(samples[i].first);
  }
  built.record.l = static_cast<int>(l);
  built.record.n = number_of_features;
  built.record.y = built.y.get();
  built.record.x = built.rows.get();
  built.record.bias = -1;
  return built;
}

// destroy_param releases the weight arrays with free(), so LIBLINEAR gets
// copies and the caller's record keeps its own.
template <typename T>
T* MallocCopy(const T* source, int count) {
  T* copy = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(count)));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, source, sizeof(T) * static_cast<std::size_t>(count));
  return copy;
}

struct ParameterRelease {
  void operator()(parameter* param) const { destroy_param(param); }
};

template <typename Samples>
void TrainOn(const TClassifierParams& params, Samples& samples, TModel* model) {
  const int n = CheckedFeatureCount(samples, "Train");
  if (params.nr_weight < 0 ||
      (params.nr_weight > 0 && (params.weight_label == nullptr || params.weight == nullptr))) {
    ThrowUnmet("Train", "nr_weight == 0 or both weight arrays given");
  }

  parameter param{};  // p = 0, init_sol = none
  param.solver_type = params.solver_type;
  param.eps = params.eps;
  param.C = params.C;
  std::unique_ptr<parameter, ParameterRelease> param_guard(&param);
  if (params.nr_weight > 0) {
    param.weight_label = MallocCopy(params.weight_label, params.nr_weight);
    param.weight = MallocCopy(params.weight, params.nr_weight);
    param.nr_weight = params.nr_weight;
  }
  problem shape{};
  shape.l = static_cast<int>(samples.size());
  shape.n = n;
  shape.bias = -1;
  if (const char* error = check_parameter(&shape, &param)) ThrowRefusal("Train", error);

  const Problem built = BuildProblem(samples, n);
  struct model* trained = train(&built.record, &param);
  if (trained == nullptr) throw std::runtime_error("Training failed: LIBLINEAR gave no model");
  *model = trained;
}

}  // namespace

void TClassifier::Train(const TFeatures& samples, TModel* model) const {
  TrainOn(params_, samples, model);
}

void TClassifier::Train(TFeatures&& samples, TModel* model) const {
  TrainOn(params_, samples, model);
  samples.clear();
}

void TClassifier::Predict(const TFeatures& samples, const TModel& model,
                          std::vector<std::int32_t>* labels) const {
  const int n = CheckedFeatureCount(samples, "Predict");
  const struct model* held = model.get();
  if (held == nullptr) ThrowRefusal("Predict", "the model holder is empty");
  if (check_regression_model(held) || get_nr_class(held) < 1) {
    ThrowRefusal("Predict", "the model is not a classification model");
  }
  if (get_nr_feature(held) != n) {
    // LIBLINEAR would silently ignore the extra features of either side.
    ThrowRefusal("Predict", "the model has " + std::to_string(get_nr_feature(held)) +
                                " features, the feature vectors have " + std::to_string(n));
  }

  // A model trained with a bias term (LIBLINEAR's own tools can make one)
  // expects its bias as one more feature; predict does not add it itself.
  const bool with_bias = held->bias >= 0;
  labels->reserve(labels->size() + samples.size());
  std::unique_ptr<feature_node[]> row(new feature_node[static_cast<std::size_t>(n) + 2]);
  for (const auto& sample : samples) {
    feature_node* end = WriteSparseRow(sample.first, row.get()) - 1;
    if (with_bias) {
      *end++ = feature_node{n + 1, held->bias};
      *end = feature_node{-1, 0.0};
    }
    // The result is one of the model's integer labels, so the conversion is exact.
    labels->push_back(static_cast<std::int32_t>(predict(held, row.get())));
  }
}
