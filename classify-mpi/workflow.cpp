#include "classify-mpi/workflow.h"

#include <linear.h>
#include <mpi.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "classifier/liblinear/classifier.h"
#include "classifier/warnings/list_warnings.h"
#include "classifier/model/model.h"
#include "classifier/primal/compact_rows.h"
#include "distributed/share/list_share.h"
#include "distributed/share/same_model.h"
#include "distributed/solver/one_vs_rest_training.h"
#include "distributed/gather/share_extraction.h"
#include "distributed/job/stop_together.h"
#include "extraction/sets/feature_set.h"
#include "labels/data_set/save_predictions.h"
#include "messages/quoted_path.h"
#include "messages/tell.h"

namespace {

// Runs write on process 0 only; a failure there stops every process.
void WriteOnFirst(const ProcessGroup& group, const std::function<void()>& write) {
  std::exception_ptr failure;
  if (group.rank == 0) {
    try {
      write();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (FirstProcessSays(failure != nullptr, group)) StopTogether(group, failure);
}

// Process 0 receives every process's labels, in rank order, after its own.
std::vector<std::int32_t> GatherLabels(const std::vector<std::int32_t>& mine,
                                       const ListShare& share, const ProcessGroup& group) {
  if (group.size == 1) return mine;
  std::vector<int> counts(group.size), starts(group.size);
  for (int r = 0; r < group.size; ++r) {
    starts[r] = static_cast<int>(ShareStart(share.total, r, group.size));
    counts[r] = static_cast<int>(ShareStart(share.total, r + 1, group.size)) - starts[r];
  }
  std::vector<std::int32_t> all(group.rank == 0 ? share.total : 0);
  MPI_Gatherv(mine.data(), static_cast<int>(mine.size()), MPI_INT32_T, all.data(), counts.data(),
              starts.data(), MPI_INT32_T, 0, group.comm);
  return all;
}

// The balancing weights of the whole list's classes: each process counts the
// classes of its rows, and the counts are summed across the processes.
ClassWeights WholeListWeights(const CompactRows& rows, const std::vector<std::int32_t>& classes,
                              const ProcessGroup& group) {
  std::vector<std::uint64_t> mine(classes.size(), 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto found = std::find(classes.begin(), classes.end(), rows.label(i));
    if (found != classes.end()) ++mine[static_cast<std::size_t>(found - classes.begin())];
  }
  std::vector<std::uint64_t> counts(classes.size(), 0);
  MPI_Allreduce(mine.data(), counts.data(), static_cast<int>(mine.size()), MPI_UINT64_T, MPI_SUM,
                group.comm);
  return BalancingWeights(classes, counts);
}

}  // namespace

void TrainAcrossProcesses(const std::string& data_set_path, const std::string& model_path,
                          const ProcessGroup& group, double C, bool balance_classes,
                          FeatureSet set) {
  const ListShare share = ReadListShare(data_set_path, "train", group, false);
  // A set with a bias term has it as the last feature of every row.
  const double bias = TrainingBias(set);
  CompactRows rows(static_cast<std::size_t>(FeatureCount(set)) + (bias >= 0));
  std::vector<float> scratch;
  ExtractShare(
      data_set_path, share, group,
      [&](const std::vector<float>& features, std::int32_t label) {
        rows.Add(TrainingRow(set, features, &scratch), label);
      },
      set);
  if (group.rank == 0) {
    Tell(ManyClassesWarning(share.labels_by_first_appearance.size(), share.total, data_set_path));
  }
  OneVsRestSettings settings;
  settings.C = C;
  settings.bias = bias;
  // The Newton method with its line search stops a little farther from the
  // optimum than the share of the first gradient suggests: 3e-5 of it keeps
  // the objective within 0.01 % of classify's at the default cost (1e-4 left
  // 0.03 % on 10 000 pictures). A larger cost makes the problem harder to
  // solve to the same share: beyond 1/30 the tolerance shrinks with the cost,
  // 1e-6 / C, so that the model stays about as near the optimum.
  settings.tolerance = std::min(0.00003, 0.000001 / C);
  if (balance_classes)
    settings.weights = WholeListWeights(rows, share.labels_by_first_appearance, group);
  OneVsRestSummary summary;
  std::ostream* progress = group.rank == 0 ? &std::cout : nullptr;
  TModel model;
  model = TrainOneVsRest(rows, LiblinearClassOrder(share.labels_by_first_appearance), settings,
                         group, progress, &summary);
  WriteOnFirst(group, [&] { model.Save(model_path); });
}

void PredictAcrossProcesses(const std::string& data_set_path, const std::string& model_path,
                            const std::string& predictions_path, const ProcessGroup& group) {
  const ListShare share = ReadListShare(data_set_path, "predict", group, true);
  // Each process loads the model itself, and all must hold the same; one
  // that cannot serve is reported only after every picture was read and
  // described, as classify does.
  TModel model;
  model.Load(model_path);
  RequireSameModel(model, model_path, group);
  if (group.rank == 0) {
    Tell(ForeignModelWarning(model, model_path, share.labels_by_first_appearance, data_set_path));
  }
  // The model tells the set; any other is read as the classic set's, and
  // refused as such.
  const FeatureSet set =
      model.get() != nullptr ? FeatureSetOfModel(model.get()->nr_feature) : FeatureSet::kClassic;
  std::optional<VectorPredictor> predictor;
  std::exception_ptr refusal;
  if (model.get() != nullptr) {
    try {
      predictor.emplace(model, FeatureCount(set));
    } catch (const std::runtime_error&) {
      refusal = std::current_exception();
    }
  }
  std::vector<std::int32_t> labels;
  labels.reserve(share.end - share.begin);
  ExtractShare(
      data_set_path, share, group,
      [&](const std::vector<float>& features, std::int32_t) {
        if (predictor) labels.push_back(predictor->Predict(features));
      },
      set);
  if (FirstProcessSays(model.get() == nullptr, group)) {
    StopTogether(group, std::make_exception_ptr(UnloadableModelError(model_path)));
  }
  StopOnAnyRefusal(refusal, group);
  const std::vector<std::int32_t> all = GatherLabels(labels, share, group);
  WriteOnFirst(group, [&] {
    std::string error;
    if (!SavePredictions(share.entries, all, predictions_path, &error)) {
      throw std::runtime_error("Cannot write the predictions file " + error);
    }
  });
}
