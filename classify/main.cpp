// classify: trains a linear classifier on a list of labelled BMP images and
// predicts the labels of a list with it.

#include <exception>
#include <iostream>
#include <string>

#include "classify/command_line.h"
#include "classify/workflows.h"

namespace {

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefineClassifyOptions(parser);

  int result = parser.parse(argc, argv);
  if (result != ParseOk) {
    std::cout << parser.parseErrorDescription(result) << std::endl;
    return result;
  }

  const std::string data_set_path = parser.optionValue("data_set");
  const std::string model_path = parser.optionValue("model");
  const bool train = parser.foundOption("train");
  const bool predict = parser.foundOption("predict");

  if (train) TrainClassifier(data_set_path, model_path);
  if (predict) {
    if (!parser.foundOption("predicted_labels")) {
      std::cerr << "Error! Option --predicted_labels not found!" << std::endl;
      return 1;
    }
    PredictData(data_set_path, model_path, parser.optionValue("predicted_labels"));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A workflow that stops throws; the run then ends with status 1 and one line
  // saying why (the feature extraction has already printed its own lines).
  try {
    int status = Run(argc, argv);
    // Output that never arrived is no success.
    if (!std::cout.flush() && status == 0) {
      std::cerr << "Error! Could not write to standard output." << std::endl;
      return 1;
    }
    return status;
  } catch (const std::string& message) {
    std::cerr << "Error! The run stopped: " << message << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "Error! " << error.what() << std::endl;
  } catch (...) {
    std::cerr << "Error! The run stopped on an unknown error." << std::endl;
  }
  return 1;
}
