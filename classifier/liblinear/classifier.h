#pragma once
// A linear support vector classifier trained and applied through LIBLINEAR.
// Refusals throw std::runtime_error naming the condition that does not hold;
// a refused call changes nothing.

#include <cstdint>
#include <vector>

#include "classifier/liblinear/classifier_params.h"
#include "classifier/model/model.h"
#include "classifier/liblinear/training_problem.h"
#include "extraction/data_set.h"

class TClassifier {
 public:
  explicit TClassifier(const TClassifierParams& params) : params_(params) {}

  // Trains on the samples and hands the model to *model.
  void Train(const TFeatures& samples, TModel* model) const;
  // Same, but releases each feature vector as soon as its row for LIBLINEAR
  // is built, so that the vectors and the rows are not held in full at once.
  // The samples are left empty unless the call is refused.
  void Train(TFeatures&& samples, TModel* model) const;
  // Trains on rows built one sample at a time.
  void Train(TrainingProblem& problem, TModel* model) const;

  // Appends one predicted label per sample to *labels, in sample order. The
  // samples' own labels are not read.
  void Predict(const TFeatures& samples, const TModel& model,
               std::vector<std::int32_t>* labels) const;

 private:
  TClassifierParams params_;
};

// Predicts one vector at a time with a held model, through the rows Predict
// gives LIBLINEAR.
class VectorPredictor {
 public:
  // Refuses an empty holder, a model that is not a classification model and
  // one made for vectors of another length. The model must outlive this.
  VectorPredictor(const TModel& model, int number_of_features);

  // The label of a vector of number_of_features values.
  std::int32_t Predict(const std::vector<float>& features);

 private:
  const struct model* model_;
  bool with_bias_;
  std::vector<feature_node> row_;
};
