/*
 * Checks the output paths of a classify command before the work starts. Each output the command
 * will write is tested for being replaceable and for not standing in for an input, then the two
 * outputs are compared with each other. The first refusal is printed and ends the checks.
 */
#include "cmdline/classify/classify_outputs.h"

#include <vector>

#include "cmdline/program_edge.h"
#include "labels/data_set/picture_paths.h"
#include "output/replace_file.h"
#include "output/spared_inputs.h"

namespace {

bool OutputAccepted(const std::string& path, const char* what, const std::vector<RunInput>& inputs,
                    const std::string& data_set_path) {
  // Passed as a callable, so the picture list is not built here, and not at all when
  // CanReplaceFile has already refused the path.
  const auto pictures = [&data_set_path] { return PicturePaths(data_set_path); };
  std::string error;
  if (CanReplaceFile(path, &error) && OutputSparesInputs(path, inputs, pictures, &error)) {
    return true;
  }
  ReportFailure(std::string("Cannot write the ") + what + " file " + error);
  return false;
}

}  // namespace

bool ClassifyOutputsAccepted(const ClassifyCommand& command) {
  const RunInput data_set{"data set list", command.data_set_path};
  if (command.train &&
      !OutputAccepted(command.model_path, "model", {data_set}, command.data_set_path)) {
    return false;
  }
  // The model counts as an input here, since predicting reads it.
  if (command.write_predictions &&
      !OutputAccepted(command.predictions_path, "predictions",
                      {data_set, {"model file", command.model_path}}, command.data_set_path)) {
    return false;
  }
  // The model a training writes is not there yet to be compared as an input.
  std::string error;
  if (command.train && command.write_predictions &&
      !OutputsDiffer(command.model_path, "model file", command.predictions_path, &error)) {
    ReportFailure("Cannot write the predictions file " + error);
    return false;
  }
  return true;
}
