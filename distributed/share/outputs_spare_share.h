#pragma once
// classify's refusal of outputs that cannot be written or would take the
// place of an input, split among the processes: process 0 checks the outputs
// themselves, the list and the model, and each process the pictures of its
// own share, so that none holds the whole list for it.

#include <string>

#include "distributed/job/process_group.h"

// The files a classify run reads and writes.
struct ClassifyFiles {
  std::string data_set_path;
  std::string model_path;
  bool writes_model = false;
  bool writes_predictions = false;
  std::string predictions_path;
};

// On process 0, before any picture is read: the refusal "Cannot write the
// model file ..." (or predictions file) of an output that cannot be written,
// that is the list or the model the run reads, or that is the other output;
// empty when none. Pictures are not compared here.
std::string RefusalOfOutputs(const ClassifyFiles& files);

// Where an output exists, each process reads its share of the list (for
// action, as the run will) and compares the output with its pictures: one
// that is one of them stops every process with one refusal, naming the
// picture, as classify words it. A collective call.
void RequireOutputsSpareShares(const ClassifyFiles& files, const std::string& action,
                               const ProcessGroup& group);
