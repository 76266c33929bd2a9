// features: writes the feature vectors of a data set list in LIBLINEAR's text
// format, for training elsewhere.

#include <optional>
#include <string>

#include "cmdline/program_edge.h"
#include "features/command_line.h"
#include "features/workflow.h"

namespace {

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefineFeaturesOptions(parser);
  const int parsed = ParseOrReport(parser, argc, argv);
  if (parsed != ParseOk) return parsed;

  std::optional<std::string> output_path;
  if (parser.foundOption("output")) output_path = parser.optionValue("output");
  return ExportFeatureVectors(parser.optionValue("data_set"), output_path);
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
