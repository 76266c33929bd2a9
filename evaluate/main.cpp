// evaluate: prints the precision of a predictions file against a ground-truth
// label list.

#include "cmdline/program_edge.h"
#include "evaluate/command_line.h"
#include "evaluate/test_labels.h"
#include "labels/pairing/label_map.h"

namespace {

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefineEvaluateOptions(parser);
  const int parsed = ParseOrReport(parser, argc, argv);
  if (parsed != ParseOk) return parsed;

  TLabelMap ground_truth;
  TLabelMap predicted;
  LoadLabels(parser.optionValue("gt_labels"), &ground_truth);
  LoadLabels(parser.optionValue("predicted_labels"), &predicted);
  // Only a printed precision is a success.
  return TestLabels(ground_truth, predicted) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
