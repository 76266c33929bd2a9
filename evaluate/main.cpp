// evaluate: prints the precision of a predictions file against a ground-truth
// label list.

#include "cmdline/program_edge.h"
#include "evaluate/command_line.h"
#include "evaluate/workflow.h"

namespace {

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefineEvaluateOptions(parser);
  const int parsed = ParseOrReport(parser, argc, argv);
  if (parsed != ParseOk) return parsed;

  // Only a printed precision is a success.
  return EvaluatePredictions(parser.optionValue("gt_labels"),
                             parser.optionValue("predicted_labels"))
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
