#include "classify/workflows.h"

#include <cctype>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "classifier/classifier.h"
#include "extraction/extract_features.h"
#include "extraction/load_images.h"
#include "labels/label_list.h"
#include "classifier/model.h"
#include "messages/quoted_path.h"

namespace {

// Releases the images on every way out, an exception from the extraction
// included.
class ImagesRelease {
 public:
  explicit ImagesRelease(TDataSet* data_set) : data_set_(data_set) {}
  ~ImagesRelease() { ClearDataset(data_set_); }
  ImagesRelease(const ImagesRelease&) = delete;
  ImagesRelease& operator=(const ImagesRelease&) = delete;

 private:
  TDataSet* data_set_;
};

// Reads the list and computes the features of its images; the images are
// released again before this returns. A list without entries stops here,
// before anything is loaded.
TFeatures ListFeatures(const std::string& data_set_path, const char* mode, TFileList* file_list) {
  LoadFileList(data_set_path, file_list);
  if (file_list->empty()) {
    throw std::runtime_error(std::string("Cannot ") + mode + ": the data set list " +
                             QuotedPath(data_set_path) +
                             " is missing, unreadable or holds no entries");
  }
  TDataSet data_set;
  ImagesRelease release(&data_set);
  LoadImages(*file_list, &data_set);
  TFeatures features;
  ExtractFeatures(data_set, &features);
  return features;
}

}  // namespace

void TrainClassifier(const std::string& data_set_path, const std::string& model_path) {
  TFeatures features;
  {
    TFileList file_list;
    features = ListFeatures(data_set_path, "train", &file_list);
  }
  TClassifierParams params;
  params.C = 0.01;
  TClassifier classifier(params);
  TModel model;
  // The feature vectors go as their rows for LIBLINEAR are built.
  classifier.Train(std::move(features), &model);
  model.Save(model_path);
}

void PredictData(const std::string& data_set_path, const std::string& model_path,
                 const std::string& predictions_path) {
  TFileList file_list;
  const TFeatures features = ListFeatures(data_set_path, "predict", &file_list);

  // Loaded only now, so that every image has been read first.
  TModel model;
  model.Load(model_path);
  if (model.get() == nullptr) {
    throw std::runtime_error("Cannot predict: the model file " + QuotedPath(model_path) +
                             " is missing or not a model file");
  }
  const TClassifier classifier{TClassifierParams{}};
  std::vector<std::int32_t> labels;
  classifier.Predict(features, model, &labels);

  std::string error;
  if (!SavePredictions(file_list, labels, predictions_path, &error)) {
    if (error.empty()) error = "cannot write the predictions file " + QuotedPath(predictions_path);
    error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
    throw std::runtime_error(error);
  }
}
