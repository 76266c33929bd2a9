#include "classify/workflows.h"

#include <cctype>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "classifier/classifier.h"
#include "classifier/model.h"
#include "classifier/training_problem.h"
#include "extraction/feature_stream.h"
#include "labels/label_list.h"
#include "messages/quoted_path.h"

namespace {

// The list's entries; a list without any stops here, before anything is read.
TFileList ReadList(const std::string& data_set_path, const char* mode) {
  TFileList file_list;
  LoadFileList(data_set_path, &file_list);
  if (file_list.empty()) {
    throw std::runtime_error(std::string("Cannot ") + mode + ": the data set list " +
                             QuotedPath(data_set_path) +
                             " is missing, unreadable or holds no entries");
  }
  return file_list;
}

}  // namespace

void TrainClassifier(const std::string& data_set_path, const std::string& model_path) {
  const TFileList file_list = ReadList(data_set_path, "train");
  // Each image's features go straight into their row; no vector is kept.
  TrainingProblem problem(file_list.size());
  StreamFeatures(file_list, [&problem](const std::vector<float>& features, std::int32_t label) {
    problem.Add(features, label);
  });
  TClassifierParams params;
  params.C = 0.01;
  TModel model;
  TClassifier(params).Train(problem, &model);
  model.Save(model_path);
}

void PredictData(const std::string& data_set_path, const std::string& model_path,
                 const std::string& predictions_path) {
  const TFileList file_list = ReadList(data_set_path, "predict");
  // Loaded first, so that each vector is predicted as it comes; a model that
  // cannot serve is still reported only after every image was read and its
  // features computed.
  TModel model;
  model.Load(model_path);
  std::optional<VectorPredictor> predictor;
  std::exception_ptr refusal;
  std::vector<std::int32_t> labels;
  labels.reserve(file_list.size());
  StreamFeatures(file_list, [&](const std::vector<float>& features, std::int32_t) {
    if (model.get() == nullptr || refusal) return;
    if (!predictor) {
      try {
        predictor.emplace(model, static_cast<int>(features.size()));
      } catch (const std::runtime_error&) {
        refusal = std::current_exception();
        return;
      }
    }
    labels.push_back(predictor->Predict(features));
  });
  if (model.get() == nullptr) {
    throw std::runtime_error("Cannot predict: the model file " + QuotedPath(model_path) +
                             " is missing or not a model file");
  }
  if (refusal) std::rethrow_exception(refusal);

  std::string error;
  if (!SavePredictions(file_list, labels, predictions_path, &error)) {
    if (error.empty()) error = "cannot write the predictions file " + QuotedPath(predictions_path);
    error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
    throw std::runtime_error(error);
  }
}
