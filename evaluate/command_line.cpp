/*
 * Declares two required options, each taking a value, with their short forms. Run in evaluate
 * reads them back by the long names, so a rename here has to be made there too.
 */
#include "evaluate/command_line.h"

void DefineEvaluateOptions(CommandLineProcessing::ArgvParser& parser) {
  using namespace CommandLineProcessing;
  parser.setIntroductoryDescription("Pellumar course, program for testing task 2. Talverin, 2013.");
  parser.setHelpOption("h", "help", "Print this help message");
  parser.defineOption("gt_labels", "File with ground truth labels", RequiresValue | RequiredOption);
  parser.defineOption("predicted_labels", "File with predicted labels",
                      RequiresValue | RequiredOption);
  parser.defineOptionAlternative("gt_labels", "g");
  parser.defineOptionAlternative("predicted_labels", "p");
}
