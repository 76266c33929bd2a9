#include "classify/workflow.h"

#include <linear.h>

#include <cctype>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "classifier/weights/class_weights.h"
#include "classifier/liblinear/classifier.h"
#include "classifier/cross_validation/cost_search.h"
#include "parallel/parallel_tasks.h"
#include "classifier/primal/compact_rows.h"
#include "classifier/warnings/list_warnings.h"
#include "classifier/model/model.h"
#include "classifier/liblinear/training_problem.h"
#include "extraction/stream/feature_stream.h"
#include "extraction/stream/vector_handoff.h"
#include "extraction/sets/feature_set.h"
#include "extraction/reading_summary.h"
#include "labels/data_set/distinct_labels.h"
#include "labels/data_set/load_file_list.h"
#include "labels/data_set/save_predictions.h"
#include "labels/reading/directory_prefix.h"
#include "messages/progress_line.h"
#include "messages/quoted_path.h"
#include "messages/tell.h"

namespace {

// StreamFeatures with the reading counted on the progress line and, once the
// reading is over, a word on what could not be read; when the extraction
// stops, also on a first picture of a size it cannot work at (after the
// extraction's own lines).
void StreamWithReport(const std::string& list_path, const TFileList& file_list,
                      const std::string& doing, ProgressLine* progress,
                      const FeatureVectorHandler& on_vector, FeatureSet set) {
  ReadingSummary summary;
  StreamWatchers watchers;
  watchers.on_read = [&](std::size_t index, const BMP& picture, bool readable) {
    summary.Note(file_list[index].first, picture, readable);
    progress->Advance();
  };
  if (progress->SharesTerminalWithOutput()) {
    watchers.before_printing = [progress] { progress->Clear(); };
  }
  progress->Count(doing, file_list.size());
  try {
    StreamFeatures(file_list, on_vector, watchers, set);
  } catch (...) {
    progress->Clear();
    Tell(summary.UnreadableLine(list_path));
    Tell(summary.FirstSizeLine());
    throw;
  }
  progress->Clear();
  Tell(summary.UnreadableLine(list_path));
}

// The cross-validation the choices ask for, on the rows of the list's
// pictures; returns the cost to train with.
double CrossValidateList(const std::string& list_path, const TFileList& file_list,
                         const std::vector<std::int32_t>& labels, const CompactRows& rows,
                         const ClassWeights& weights, const TrainingChoices& choices) {
  Tell(SmallClassesWarning(labels, choices.folds, list_path));
  // The folds follow the names as the list gives them, wherever it lies.
  const std::size_t prefix = DirectoryPrefix(list_path).size();
  std::vector<std::string> names;
  names.reserve(file_list.size());
  for (const auto& entry : file_list) names.push_back(entry.first.substr(prefix));
  CrossValidationSettings settings;
  settings.folds = choices.folds;
  settings.search_cost = choices.search_cost;
  settings.cost = choices.cost;
  settings.weights = weights;
  settings.threads = choices.threads > 0 ? choices.threads : AvailableProcessors();
  return CrossValidate(rows, names, settings, std::cout, std::cerr);
}

}  // namespace

void TrainClassifier(const std::string& data_set_path, const std::string& model_path,
                     const TrainingChoices& choices) {
  const TFileList file_list = LoadDataSetList(data_set_path, "train");
  if (choices.cross_validates() && file_list.size() < static_cast<std::size_t>(choices.folds)) {
    throw std::runtime_error("Cannot cross-validate: the data set list " +
                             QuotedPath(data_set_path) + " has " +
                             std::to_string(file_list.size()) + " images, fewer than the " +
                             std::to_string(choices.folds) + " folds");
  }
  // Each image's features go straight into their row; no vector is kept. A
  // cross-validation works on compact rows, which become LIBLINEAR's rows
  // only once it is done: the two forms are never held in full at once.
  // A set with a bias term has it as the last feature of every row, the
  // cross-validation's rows too, so that both train the same objective.
  const FeatureSet set = choices.feature_set;
  TrainingProblem problem(file_list.size(), TrainingBias(set));
  std::optional<CompactRows> compact;
  if (choices.cross_validates()) {
    compact.emplace(static_cast<std::size_t>(FeatureCount(set)) + (TrainingBias(set) >= 0));
  }
  ProgressLine progress;
  {
    // The rows are written on a second thread while the next pictures are read.
    std::vector<float> scratch;  // the handoff thread's
    VectorHandoff rows([&](const std::vector<float>& features, std::int32_t label) {
      const std::vector<float>& row = TrainingRow(set, features, &scratch);
      if (compact) {
        compact->Add(row, label);
      } else {
        problem.Add(row, label);
      }
    });
    StreamWithReport(
        data_set_path, file_list, "reading images", &progress,
        [&rows](const std::vector<float>& features, std::int32_t label) {
          rows.Give(features, label);
        },
        set);
    rows.Finish();
  }
  std::vector<std::int32_t> labels;
  labels.reserve(file_list.size());
  for (const auto& entry : file_list) labels.push_back(entry.second);
  // Every entry of the list is a row, readable or not.
  Tell(ManyClassesWarning(NumberOfDistinctLabels(labels), labels.size(), data_set_path));
  const ClassWeights weights = choices.balance_classes ? BalancingWeights(labels) : ClassWeights();
  TClassifierParams params;
  params.C = choices.cost;
  if (compact) {
    progress.Clear();
    params.C = CrossValidateList(data_set_path, file_list, labels, *compact, weights, choices);
    compact->MoveOut([&problem](const std::vector<float>& features, std::int32_t label) {
      problem.Add(features, label);
    });
    compact.reset();
  }
  // LIBLINEAR takes the weights as arrays of its own types.
  std::vector<std::int32_t> weight_labels = weights.labels;
  std::vector<double> weight_values = weights.weights;
  params.nr_weight = static_cast<std::int32_t>(weight_labels.size());
  params.weight_label = weight_labels.empty() ? nullptr : weight_labels.data();
  params.weight = weight_values.empty() ? nullptr : weight_values.data();
  TModel model;
  // LIBLINEAR's own lines would land next to the line on a shared terminal;
  // they then show the training's progress themselves.
  if (!progress.SharesTerminalWithOutput()) {
    progress.Say("training on " + std::to_string(problem.size()) + " images ...");
  }
  TClassifier(params).Train(problem, &model);
  progress.Clear();
  model.Save(model_path);
}

void PredictData(const std::string& data_set_path, const std::string& model_path,
                 const std::string& predictions_path) {
  const TFileList file_list = LoadDataSetList(data_set_path, "predict");
  // Loaded first, so that each vector is predicted as it comes; a model that
  // cannot serve is still reported only after every image was read and its
  // features computed.
  TModel model;
  model.Load(model_path);
  {
    std::vector<std::int32_t> list_labels;
    list_labels.reserve(file_list.size());
    for (const auto& entry : file_list) list_labels.push_back(entry.second);
    Tell(ForeignModelWarning(model, model_path, list_labels, data_set_path));
  }
  std::optional<VectorPredictor> predictor;
  std::exception_ptr refusal;
  std::vector<std::int32_t> labels;
  labels.reserve(file_list.size());
  ProgressLine progress;
  const char* doing = model.get() != nullptr ? "predicting images" : "reading images";
  // The model tells the set its vectors are of; a model of neither set (or
  // none) is read as the classic set's, and refused as such.
  const FeatureSet set =
      model.get() != nullptr ? FeatureSetOfModel(model.get()->nr_feature) : FeatureSet::kClassic;
  {
    // Vectors are predicted on a second thread while the next pictures are
    // read; predictor, refusal and labels belong to it until Finish.
    std::optional<VectorHandoff> predicting;
    if (model.get() != nullptr) {
      predicting.emplace([&](const std::vector<float>& features, std::int32_t) {
        if (refusal) return;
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
    }
    StreamWithReport(
        data_set_path, file_list, doing, &progress,
        [&](const std::vector<float>& features, std::int32_t label) {
          if (predicting) predicting->Give(features, label);
        },
        set);
    if (predicting) predicting->Finish();
  }
  if (model.get() == nullptr) {
    throw UnloadableModelError(model_path);
  }
  if (refusal) std::rethrow_exception(refusal);

  std::string error;
  if (!SavePredictions(file_list, labels, predictions_path, &error)) {
    if (error.empty()) error = "cannot write the predictions file " + QuotedPath(predictions_path);
    error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
    throw std::runtime_error(error);
  }
}
