// prepare: turns a folder of pictures, one sub-folder per class, into a data
// set folder for classify: small square BMP files, label lists, class names.

#include <iostream>
#include <string>

#include "cmdline/program_edge.h"
#include "prepare/workflow.h"
#include "prepare/command_line.h"

namespace {

int Run(int argc, char** argv) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefinePrepareOptions(parser);
  const int parsed = ParseOrReport(parser, argc, argv);
  if (parsed != ParseOk) return parsed;

  PrepareSettings settings;
  std::string error;
  if (!ReadPrepareSettings(parser, &settings, &error)) return ReportFailure(error);
  PrepareCounts counts;
  if (!PrepareDataSet(settings, std::cerr, &counts, &error)) {
    return ReportFailure("Cannot prepare the data set: " + error);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain([argc, argv] { return Run(argc, argv); });
}
