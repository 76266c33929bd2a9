#pragma once
// Each process loads the model for a prediction itself (the same path names
// the same file on every machine, as the pictures' paths do), and they must
// then hold the same model: a per-machine copy that differs, or a file
// replaced while the job starts, would mix two models' predictions.

#include <string>

#include "classifier/model/model.h"
#include "distributed/job/process_group.h"

// Compares the model each process loaded from model_path (or its empty
// holder) with process 0's. When they differ, every process stops together
// (TogetherStop), process 0 carrying a message that names the file and the
// first process that differs. A collective call.
void RequireSameModel(const TModel& model, const std::string& model_path,
                      const ProcessGroup& group);
