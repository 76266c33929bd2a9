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

ClassifyCommand ReadClassifyCommand(const CommandLineProcessing::ArgvParser& parser) {
  ClassifyCommand command;
  command.data_set_path = parser.optionValue("data_set");
  command.model_path = parser.optionValue("model");
  command.train = parser.foundOption("train");
  command.predict = parser.foundOption("predict");
  command.write_predictions = command.predict && parser.foundOption("predicted_labels");
  if (command.write_predictions) command.predictions_path = parser.optionValue("predicted_labels");
  return command;
}
