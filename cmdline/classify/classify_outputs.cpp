#include "cmdline/classify/classify_outputs.h"

#include <vector>

#include "cmdline/program_edge.h"
#include "labels/picture_paths.h"
#include "output/replace_file.h"
#include "output/spared_inputs.h"

namespace {

bool OutputAccepted(const std::string& path, const char* what, const std::vector<RunInput>& inputs,
                    const std::string& data_set_path) {
  const auto pictures = [&data_set_path] { return PicturePaths(data_set_path); };
  std::string error;
  if (CanReplaceFile(path, &error) && OutputSparesInputs(path, inputs, pictures, &error)) {
    return true;
  }
  ReportFailure(std::string("Cannot write the ") + what + " file " + error);
  return false;
}

}  // namespace

bool ClassifyOutputsAccepted(const std::string& data_set_path, const std::string& model_path,
                             bool train, bool write_predictions,
                             const std::string& predictions_path) {
  const RunInput data_set{"data set list", data_set_path};
  if (train && !OutputAccepted(model_path, "model", {data_set}, data_set_path)) return false;
  if (write_predictions && !OutputAccepted(predictions_path, "predictions",
                                           {data_set, {"model file", model_path}}, data_set_path)) {
    return false;
  }
  // The model a training writes is not there yet to be compared as an input.
  std::string error;
  if (train && write_predictions &&
      !OutputsDiffer(model_path, "model file", predictions_path, &error)) {
    ReportFailure("Cannot write the predictions file " + error);
    return false;
  }
  return true;
}
