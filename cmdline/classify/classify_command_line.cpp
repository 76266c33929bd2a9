#include "cmdline/classify/classify_command_line.h"

void DefineClassifyOptions(CommandLineProcessing::ArgvParser& parser) {
  using namespace CommandLineProcessing;
  parser.setIntroductoryDescription("Pellumar course, task 2. Talverin, 2013.");
  parser.setHelpOption("h", "help", "Print this help message");
  parser.defineOption("data_set", "File with dataset", RequiresValue | RequiredOption);
  parser.defineOption("model", "Path to file to save or load model",
                      RequiresValue | RequiredOption);
  parser.defineOption("predicted_labels", "Path to file to save prediction results", RequiresValue);
  parser.defineOption("train", "Train classifier", 0);
  parser.defineOption("predict", "Predict dataset", 0);
  parser.defineOptionAlternative("data_set", "d");
  parser.defineOptionAlternative("model", "m");
  parser.defineOptionAlternative("predicted_labels", "l");
  parser.defineOptionAlternative("train", "t");
  parser.defineOptionAlternative("predict", "p");
}
