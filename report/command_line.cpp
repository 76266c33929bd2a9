/*
 * Declares the options that Run in report/main.cpp parses and then reads by their long names. The
 * three paths marked RequiredOption have to be given, so Run reads them directly; names and
 * sources are optional, and Run asks foundOption about them first.
 */
#include "report/command_line.h"

void DefineReportOptions(CommandLineProcessing::ArgvParser& parser) {
  using namespace CommandLineProcessing;
  parser.setIntroductoryDescription(
      "Writes an HTML page that compares predicted labels with the ground truth.");
  parser.setHelpOption("h", "help", "Print this help message");
  parser.defineOption("gt_labels", "File with ground truth labels", RequiresValue | RequiredOption);
  parser.defineOption("predicted_labels", "File with predicted labels",
                      RequiresValue | RequiredOption);
  parser.defineOption("output", "Path to file to save the report page",
                      RequiresValue | RequiredOption);
  parser.defineOption("names", "File with class names, one label and name per line", RequiresValue);
  parser.defineOption("sources",
                      "prepare's sources.txt: each picture's original, shown when misclassified",
                      RequiresValue);
  // One-letter forms, tied by long name to the options defined above, so these calls follow the
  // definitions.
  parser.defineOptionAlternative("gt_labels", "g");
  parser.defineOptionAlternative("predicted_labels", "p");
  parser.defineOptionAlternative("output", "o");
  parser.defineOptionAlternative("names", "n");
  parser.defineOptionAlternative("sources", "s");
}
