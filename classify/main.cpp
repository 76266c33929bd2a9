// classify: trains a linear classifier on a list of labelled BMP images and
// predicts the labels of a list with it.

#include <string>
#include <vector>

#include "cmdline/classify_command_line.h"
#include "classify/workflows.h"
#include "cmdline/program_edge.h"
#include "labels/picture_paths.h"
#include "output/replace_file.h"
#include "output/spared_inputs.h"

namespace {

// An output that cannot be written, or that is one of the files the run
// reads, is refused before the first image is read, so that a run does not do
// all its work for nothing. The write itself checks again.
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

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefineClassifyOptions(parser);
  const int parsed = ParseOrReport(parser, argc, argv);
  if (parsed != ParseOk) return parsed;

  const std::string data_set_path = parser.optionValue("data_set");
  const std::string model_path = parser.optionValue("model");
  const bool train = parser.foundOption("train");
  const bool predict = parser.foundOption("predict");
  // Without a predictions path the predict mode is refused only after the
  // training, as it always was.
  const bool write_predictions = predict && parser.foundOption("predicted_labels");
  const std::string predictions_path =
      write_predictions ? parser.optionValue("predicted_labels") : std::string();

  const RunInput data_set{"data set list", data_set_path};
  if (train && !OutputAccepted(model_path, "model", {data_set}, data_set_path)) return 1;
  if (write_predictions && !OutputAccepted(predictions_path, "predictions",
                                           {data_set, {"model file", model_path}}, data_set_path)) {
    return 1;
  }
  // The model a training writes is not there yet to be compared as an input.
  std::string error;
  if (train && write_predictions &&
      !OutputsDiffer(model_path, "model file", predictions_path, &error)) {
    return ReportFailure("Cannot write the predictions file " + error);
  }

  if (train) TrainClassifier(data_set_path, model_path);
  if (predict) {
    if (!write_predictions) return ReportFailure("Option --predicted_labels not found!");
    PredictData(data_set_path, model_path, predictions_path);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
