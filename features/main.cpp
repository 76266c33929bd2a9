// features: writes the feature vectors of a data set list in LIBLINEAR's text
// format, for training elsewhere.

#include <cstdio>
#include <iostream>
#include <string>

#include "cmdline/program_edge.h"
#include "features/command_line.h"
#include "features/export_features.h"
#include "labels/load_file_list.h"
#include "messages/cout_into.h"
#include "output/replace_file.h"

namespace {

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefineFeaturesOptions(parser);
  const int parsed = ParseOrReport(parser, argc, argv);
  if (parsed != ParseOk) return parsed;

  const std::string data_set_path = parser.optionValue("data_set");
  const bool to_file = parser.foundOption("output");
  const std::string output_path = to_file ? parser.optionValue("output") : "";
  std::string error;
  // Refused before the pictures are read, which is the long part.
  if (to_file && !CanReplaceFile(output_path, &error)) {
    return ReportFailure("Cannot write the feature file " + error);
  }
  const TFileList file_list = LoadDataSetList(data_set_path, "export");

  if (!to_file) {
    // The pictures' and the extraction's messages go to standard error, so
    // that standard output carries the vectors alone.
    CoutInto messages_aside(std::cerr.rdbuf());
    if (!ExportFeatures(file_list, stdout)) {
      return ReportFailure("Could not write the feature vectors to standard output");
    }
    return 0;
  }
  // An extraction error leaves the earlier file as it was and goes on to
  // the edge with its own payload.
  const bool written = ReplaceFile(
      output_path, [&file_list](std::FILE* out) { return ExportFeatures(file_list, out); }, &error);
  if (!written) return ReportFailure("Cannot write the feature file " + error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
