// report: writes an HTML page on how a predictions file compares with the
// ground truth: accuracy, confusion matrix, per-class figures and the
// misclassified pictures.

#include <exception>
#include <iostream>
#include <string>

#include "cmdline/argv_parser.h"
#include "evaluate/label_map.h"
#include "messages/quoted_path.h"
#include "report/class_names.h"
#include "report/command_line.h"
#include "report/confusion.h"
#include "report/write_page_file.h"

namespace {

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefineReportOptions(parser);
  int result = parser.parse(argc, argv);
  if (result != ParseOk) {
    std::cout << parser.parseErrorDescription(result) << std::endl;
    return result;
  }

  TReportPage page;
  page.ground_truth_path = parser.optionValue("gt_labels");
  page.predictions_path = parser.optionValue("predicted_labels");
  const std::string output_path = parser.optionValue("output");
  std::string error;
  if (parser.foundOption("names") &&
      !LoadClassNames(parser.optionValue("names"), &page.names, &error)) {
    std::cerr << "Error! Cannot write the report: " << error << "." << std::endl;
    return 1;
  }

  TLabelMap ground_truth;
  TLabelMap predicted;
  LoadLabels(page.ground_truth_path, &ground_truth);
  LoadLabels(page.predictions_path, &predicted);
  const TLabelPairing pairing = BuildConfusion(ground_truth, predicted, &page.confusion);
  if (pairing.result != PairingResult::kPaired) {
    std::cout << PairingFailureMessage(pairing) << std::endl;
    return 1;
  }
  if (!WritePageFile(page, output_path, &error)) {
    std::cerr << "Error! Cannot write the report: " << error << "." << std::endl;
    return 1;
  }
  const double accuracy =
      static_cast<double>(page.confusion.correct) / static_cast<double>(page.confusion.images);
  std::cout << "Precision: " << ShareText(accuracy) << std::endl;
  std::cout << "Report page written to " << QuotedPath(output_path) << "." << std::endl;
  return 0;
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
    std::cerr << "Error! The report stopped on an unknown error." << std::endl;
  }
  return 1;
}
