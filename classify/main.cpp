// classify: trains a linear classifier on a list of labelled BMP images and
// predicts the labels of a list with it.

#include <string>

#include "classify/workflows.h"
#include "cmdline/classify/classify_command_line.h"
#include "cmdline/classify/classify_outputs.h"
#include "cmdline/program_edge.h"

namespace {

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

  if (!ClassifyOutputsAccepted(data_set_path, model_path, train, write_predictions,
                               predictions_path))
    return 1;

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
