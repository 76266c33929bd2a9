// evaluate: prints the precision of a predictions file against a ground-truth
// label list.

#include <exception>
#include <iostream>

#include "evaluate/command_line.h"
#include "evaluate/label_map.h"
#include "evaluate/test_labels.h"

namespace {

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefineEvaluateOptions(parser);

  int result = parser.parse(argc, argv);
  if (result != ParseOk) {
    std::cout << parser.parseErrorDescription(result) << std::endl;
    return result;
  }

  TLabelMap ground_truth;
  TLabelMap predicted;
  LoadLabels(parser.optionValue("gt_labels"), &ground_truth);
  LoadLabels(parser.optionValue("predicted_labels"), &predicted);
  // Only a printed precision is a success.
  return TestLabels(ground_truth, predicted) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    int status = Run(argc, argv);
    // Output that never arrived is no success.
    if (!std::cout.flush() && status == 0) {
      std::cerr << "Error! Could not write to standard output." << std::endl;
      return 1;
    }
    return status;
  } catch (const std::exception& error) {
    std::cerr << "Error! " << error.what() << std::endl;
  } catch (...) {
    std::cerr << "Error! The evaluation stopped on an unknown error." << std::endl;
  }
  return 1;
}
