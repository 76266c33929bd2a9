/*
 * Registers the program's description, help switch and options on the parser it is given, without
 * parsing anything itself; data_set must be present, output may be left out, and both take a
 * value.
 */
#include "features/command_line.h"

void DefineFeaturesOptions(CommandLineProcessing::ArgvParser& parser) {
  using namespace CommandLineProcessing;
  parser.setIntroductoryDescription(
      "Writes the feature vectors of a data set's pictures in LIBLINEAR's format.");
  parser.setHelpOption("h", "help", "Print this help message");
  parser.defineOption("data_set", "File with dataset", RequiresValue | RequiredOption);
  parser.defineOption("output", "Path to file to save feature vectors (standard output if absent)",
                      RequiresValue);
  parser.defineOptionAlternative("data_set", "d");
  parser.defineOptionAlternative("output", "o");
}
