#pragma once
// classify's two modes, run by every process of the group at once, each on
// its share of the list. Process 0 prints what classify prints and writes the
// files. A stop that every process meets together is a TogetherStop (process
// 0's carries classify's error); any other exception is this process's own,
// and the caller must end the whole job on it, since the others would wait
// for this one for ever.

#include <string>

#include "distributed/job/process_group.h"
#include "extraction/sets/feature_set.h"

// Trains at cost C, each class's cost weighted for balance when
// balance_classes (as classify --balance_classes weighs them).
void TrainAcrossProcesses(const std::string& data_set_path, const std::string& model_path,
                          const ProcessGroup& group, double C = 0.01, bool balance_classes = false,
                          FeatureSet set = FeatureSet::kClassic);
void PredictAcrossProcesses(const std::string& data_set_path, const std::string& model_path,
                            const std::string& predictions_path, const ProcessGroup& group);
