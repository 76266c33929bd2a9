// report: writes an HTML page on how a predictions file compares with the
// ground truth: accuracy, confusion matrix, per-class figures and the
// misclassified pictures.

#include "cmdline/program_edge.h"
#include "report/command_line.h"
#include "report/workflow.h"

namespace {

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefineReportOptions(parser);
  const int parsed = ParseOrReport(parser, argc, argv);
  if (parsed != ParseOk) return parsed;

  ReportFiles files;
  files.ground_truth_path = parser.optionValue("gt_labels");
  files.predictions_path = parser.optionValue("predicted_labels");
  files.output_path = parser.optionValue("output");
  if (parser.foundOption("names")) files.names_path = parser.optionValue("names");
  if (parser.foundOption("sources")) files.sources_path = parser.optionValue("sources");
  return WriteReport(files);
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
