// features: writes the feature vectors of a data set list in LIBLINEAR's text
// format, for training elsewhere.

#include <optional>
#include <string>

#include "cmdline/feature_set/feature_set_option.h"
#include "cmdline/program_edge.h"
#include "features/command_line.h"
#include "features/workflow.h"

namespace {

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  // The help text stays that of the options every run had; --feature_set is
  // told of in the manual page.
  ArgvParser help;
  DefineFeaturesOptions(help);
  ArgvParser parser;
  DefineFeaturesOptions(parser);
  DefineFeatureSetOption(parser);
  const int parsed = ParseOrReport(parser, help, argc, argv);
  if (parsed != ParseOk) return parsed;

  FeatureSet set = FeatureSet::kClassic;
  const std::string refusal = ReadFeatureSet(parser, &set);
  if (!refusal.empty()) return ReportFailure(refusal);
  std::optional<std::string> output_path;
  if (parser.foundOption("output")) output_path = parser.optionValue("output");
  return ExportFeatureVectors(parser.optionValue("data_set"), output_path, set);
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
