// classify: trains a linear classifier on a list of labelled BMP images and
// predicts the labels of a list with it.

#include <string>

#include "classify/workflow.h"
#include "cmdline/classify/classify_command_line.h"
#include "cmdline/classify/classify_outputs.h"
#include "cmdline/program_edge.h"

namespace {

// Checks come before any work, and training before prediction, so a run asking for both predicts
// with the model it has just saved at model_path.
int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser help;
  DefineClassifyOptions(help);
  // Only this parser also knows the training options; help is defined without them.
  ArgvParser parser;
  DefineClassifyOptions(parser);
  DefineTrainingOptions(parser);
  const int parsed = ParseOrReport(parser, help, argc, argv);
  if (parsed != ParseOk) return parsed;

  const ClassifyCommand command = ReadClassifyCommand(parser);
  if (!command.refusal.empty()) return ReportFailure(command.refusal);
  if (!ClassifyOutputsAccepted(command)) return 1;

  if (command.train) TrainClassifier(command.data_set_path, command.model_path, command.training);
  if (command.predict) {
    // Tested after training, so a run with both modes and no predictions path has already saved
    // its model when it fails here.
    if (!command.write_predictions) return ReportFailure("Option --predicted_labels not found!");
    PredictData(command.data_set_path, command.model_path, command.predictions_path);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Run catches nothing: a std::runtime_error from either workflow travels out of it into
  // GuardedMain.
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
