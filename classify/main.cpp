// classify: trains a linear classifier on a list of labelled BMP images and
// predicts the labels of a list with it.

#include <string>

#include "classify/command_line.h"
#include "classify/workflows.h"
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

  if (train) TrainClassifier(data_set_path, model_path);
  if (predict) {
    if (!parser.foundOption("predicted_labels")) {
      return ReportFailure("Option --predicted_labels not found!");
    }
    PredictData(data_set_path, model_path, parser.optionValue("predicted_labels"));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
