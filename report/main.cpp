// report: writes an HTML page on how a predictions file compares with the
// ground truth: accuracy, confusion matrix, per-class figures and the
// misclassified pictures.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cmdline/program_edge.h"
#include "labels/pairing/label_map.h"
#include "labels/data_set/picture_paths.h"
#include "messages/quoted_path.h"
#include "output/replace_file.h"
#include "output/spared_inputs.h"
#include "report/class_names.h"
#include "report/command_line.h"
#include "report/confusion.h"
#include "report/report_page.h"

namespace {

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefineReportOptions(parser);
  const int parsed = ParseOrReport(parser, argc, argv);
  if (parsed != ParseOk) return parsed;

  TReportPage page;
  page.ground_truth_path = parser.optionValue("gt_labels");
  page.predictions_path = parser.optionValue("predicted_labels");
  const std::string output_path = parser.optionValue("output");
  std::string error;
  std::vector<RunInput> inputs = {{"ground-truth list", page.ground_truth_path},
                                  {"predictions file", page.predictions_path}};
  if (parser.foundOption("names"))
    inputs.push_back({"class names file", parser.optionValue("names")});
  if (parser.foundOption("sources"))
    inputs.push_back({"sources file", parser.optionValue("sources")});
  if (!CanReplaceFile(output_path, &error) ||
      !OutputSparesInputs(
          output_path, inputs, [&page] { return PicturePaths(page.ground_truth_path); }, &error)) {
    return ReportFailure("Cannot write the report page " + error);
  }
  if (parser.foundOption("names") &&
      !LoadClassNames(parser.optionValue("names"), &page.names, &error)) {
    return ReportFailure("Cannot write the report: " + error);
  }

  TLabelMap ground_truth;
  TLabelMap predicted;
  LoadLabels(page.ground_truth_path, &ground_truth);
  LoadLabels(page.predictions_path, &predicted);
  const TLabelPairing pairing = BuildConfusion(ground_truth, predicted, &page.confusion);
  if (pairing.result != PairingResult::kPaired) {
    // Where evaluate writes them: these lists cannot be compared.
    std::cout << PairingFailureMessage(pairing) << std::endl;
    return 1;
  }
  if (parser.foundOption("sources") &&
      !LoadPictureSources(parser.optionValue("sources"), ShownMisclassified(page.confusion),
                          &page.sources, &error)) {
    return ReportFailure("Cannot write the report: " + error);
  }
  if (!ReplaceFile(
          output_path, [&page](std::FILE* out) { return WriteReportPage(page, out); }, &error)) {
    return ReportFailure("Cannot write the report page " + error);
  }
  const double accuracy =
      static_cast<double>(page.confusion.correct) / static_cast<double>(page.confusion.images);
  std::cout << "Precision: " << ShareText(accuracy) << std::endl;
  std::cout << "Report page written to " << QuotedPath(output_path) << "." << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
