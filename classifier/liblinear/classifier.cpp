#include "classifier/liblinear/classifier.h"

#include <linear.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "classifier/liblinear/sparse_row.h"
#include "classifier/liblinear/training_memory.h"

namespace {

[[noreturn]] void ThrowRefusal(const char* operation, const std::string& reason) {
  throw std::runtime_error(std::string(operation) + " refused: " + reason);
}

[[noreturn]] void ThrowUnmet(const char* operation, const std::string& condition) {
  ThrowRefusal(operation, condition + " does not hold");
}

// Feature indices run from 1 to n in an int.
void CheckFeatureCount(std::size_t n, const char* operation) {
  if (n == 0) ThrowUnmet(operation, "number_of_features > 0");
  if (n >= static_cast<std::size_t>(INT_MAX)) ThrowUnmet(operation, "number_of_features < INT_MAX");
}

void CheckSampleCount(std::size_t l, const char* operation) {
  if (l == 0) ThrowUnmet(operation, "number_of_samples > 0");
  if (l > static_cast<std::size_t>(INT_MAX)) ThrowUnmet(operation, "number_of_samples <= INT_MAX");
}

// Returns the vector length that every sample must have, or refuses.
int CheckedFeatureCount(const TFeatures& samples, const char* operation) {
  CheckSampleCount(samples.size(), operation);
  const std::size_t n = samples.front().first.size();
  CheckFeatureCount(n, operation);
  for (const auto& sample : samples) {
    if (sample.first.size() != n) {
      ThrowUnmet(operation, "every feature vector has number_of_features elements");
    }
  }
  return static_cast<int>(n);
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
using HeldParameter = std::unique_ptr<parameter, ParameterRelease>;

// LIBLINEAR's settings from the record, refused unless LIBLINEAR accepts them
// for a problem of l samples of n features.
void FillParameter(const TClassifierParams& params, int l, int n, parameter* param) {
  if (params.nr_weight < 0 ||
      (params.nr_weight > 0 && (params.weight_label == nullptr || params.weight == nullptr))) {
    ThrowUnmet("Train", "nr_weight == 0 or both weight arrays given");
  }
  param->solver_type = params.solver_type;
  param->eps = params.eps;
  param->C = params.C;
  if (params.nr_weight > 0) {
    param->weight_label = MallocCopy(params.weight_label, params.nr_weight);
    param->weight = MallocCopy(params.weight, params.nr_weight);
    param->nr_weight = params.nr_weight;
  }
  problem shape{};
  shape.l = l;
  shape.n = n;
  shape.bias = -1;
  if (const char* error = check_parameter(&shape, param)) ThrowRefusal("Train", error);
}

// train() counts the weights in an int and does not check its allocations:
// a model too large for either is refused here, before it runs.
void CheckRoomForTraining(const TrainingProblem& problem, const parameter& param) {
  const std::uintmax_t classes = problem.NumberOfClasses();
  const std::uintmax_t features = problem.number_of_features();
  if (features * classes > static_cast<std::uintmax_t>(INT_MAX)) {
    ThrowUnmet("Train", "number_of_features * number_of_classes <= INT_MAX");
  }
  const std::uintmax_t bytes = TrainingBytes(param.solver_type, problem.size(), features, classes);
  if (!MemoryAvailable(bytes)) {
    constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;
    ThrowRefusal("Train", "not enough memory: LIBLINEAR needs " +
                              std::to_string((bytes + kMiB - 1) / kMiB) + " MiB for " +
                              std::to_string(classes) + " classes of " + std::to_string(features) +
                              " features and " + std::to_string(problem.size()) + " samples");
  }
}

void Fit(TrainingProblem& problem, const parameter& param, TModel* model) {
  CheckRoomForTraining(problem, param);
  const struct problem record = problem.Record();
  struct model* trained = train(&record, &param);
  if (trained == nullptr) throw std::runtime_error("Training failed: LIBLINEAR gave no model");
  *model = trained;
}

// With non-const samples each vector is released right after its row is
// written.
template <typename Samples>
void TrainOn(const TClassifierParams& params, Samples& samples, TModel* model) {
  const int n = CheckedFeatureCount(samples, "Train");
  parameter param{};  // p = 0, init_sol = none
  HeldParameter param_guard(&param);
  FillParameter(params, static_cast<int>(samples.size()), n, &param);

  TrainingProblem problem(samples.size());
  for (auto& sample : samples) {
    problem.Add(sample.first, sample.second);
    if constexpr (!std::is_const_v<Samples>) std::vector<float>().swap(sample.first);
  }
  Fit(problem, param, model);
}

}  // namespace

void TClassifier::Train(const TFeatures& samples, TModel* model) const {
  TrainOn(params_, samples, model);
}

void TClassifier::Train(TFeatures&& samples, TModel* model) const {
  TrainOn(params_, samples, model);
  samples.clear();
}

void TClassifier::Train(TrainingProblem& problem, TModel* model) const {
  CheckSampleCount(problem.size(), "Train");
  CheckFeatureCount(problem.number_of_features(), "Train");
  parameter param{};
  HeldParameter param_guard(&param);
  FillParameter(params_, static_cast<int>(problem.size()),
                static_cast<int>(problem.number_of_features()), &param);
  Fit(problem, param, model);
}

void TClassifier::Predict(const TFeatures& samples, const TModel& model,
                          std::vector<std::int32_t>* labels) const {
  const int n = CheckedFeatureCount(samples, "Predict");
  VectorPredictor predictor(model, n);
  labels->reserve(labels->size() + samples.size());
  for (const auto& sample : samples) labels->push_back(predictor.Predict(sample.first));
}

VectorPredictor::VectorPredictor(const TModel& model, int number_of_features)
    : model_(model.get()) {
  CheckFeatureCount(static_cast<std::size_t>(number_of_features < 0 ? 0 : number_of_features),
                    "Predict");
  if (model_ == nullptr) ThrowRefusal("Predict", "the model holder is empty");
  if (check_regression_model(model_) || get_nr_class(model_) < 1) {
    ThrowRefusal("Predict", "the model is not a classification model");
  }
  if (get_nr_feature(model_) != number_of_features) {
    // LIBLINEAR would silently ignore the extra features of either side.
    ThrowRefusal("Predict", "the model has " + std::to_string(get_nr_feature(model_)) +
                                " features, the feature vectors have " +
                                std::to_string(number_of_features));
  }
  // A model trained with a bias term (LIBLINEAR's own tools can make one)
  // expects its bias as one more feature; predict does not add it itself.
  with_bias_ = model_->bias >= 0;
  row_.resize(static_cast<std::size_t>(number_of_features) + 2);
}

std::int32_t VectorPredictor::Predict(const std::vector<float>& features) {
  // Room for the features, a bias node and the terminator.
  if (features.size() + 2 != row_.size()) {
    throw std::logic_error("Predict: a vector of " + std::to_string(features.size()) +
                           " features for a model of " + std::to_string(row_.size() - 2));
  }
  feature_node* end = WriteSparseRow(features, row_.data()) - 1;
  if (with_bias_) {
    *end++ = feature_node{get_nr_feature(model_) + 1, model_->bias};
    *end = feature_node{-1, 0.0};
  }
  // The result is one of the model's integer labels, so the conversion is exact.
  return static_cast<std::int32_t>(predict(model_, row_.data()));
}
