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

  const ClassifyCommand command = ReadClassifyCommand(parser);
  if (!ClassifyOutputsAccepted(command)) return 1;

  if (command.train) TrainClassifier(command.data_set_path, command.model_path);
  if (command.predict) {
    if (!command.write_predictions) return ReportFailure("Option --predicted_labels not found!");
    PredictData(command.data_set_path, command.model_path, command.predictions_path);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
