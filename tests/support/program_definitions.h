/*
 * Sets up a parser with the options of classify or evaluate, holds the help text each setup should
 * give, and runs a parser on a test's arguments. A test calls one of the Define functions on its
 * parser first and then ParseArguments, which adds no options itself. Wording, order and
 * attributes set here show up in the help texts, so a change to an option needs the same change in
 * its text.
 */
#ifndef TESTS_SUPPORT_PROGRAM_DEFINITIONS_H
#define TESTS_SUPPORT_PROGRAM_DEFINITIONS_H

#include <string>
#include <vector>

#include "cmdline/argv_parser.h"

// The command lines of both programs, declared the way their main functions do.
inline void DefineClassifyOptions(CommandLineProcessing::ArgvParser& parser) {
  using namespace CommandLineProcessing;
  parser.setIntroductoryDescription("Pellumar course, task 2. Talverin, 2013.");
  parser.setHelpOption("h", "help", "Print this help message");
  // kClassifyHelp lists the options in the order they are defined here, and these attributes
  // appear there as <value> and [required].
  parser.defineOption("data_set", "File with dataset", RequiresValue | RequiredOption);
  parser.defineOption("model", "Path to file to save or load model",
                      RequiresValue | RequiredOption);
  parser.defineOption("predicted_labels", "Path to file to save prediction results", RequiresValue);
  // Attributes of 0 make a switch: it takes no value and may be left out, so the help shows just
  // -t, --train.
  parser.defineOption("train", "Train classifier", 0);
  parser.defineOption("predict", "Predict dataset", 0);
  parser.defineOptionAlternative("data_set", "d");
  parser.defineOptionAlternative("model", "m");
  parser.defineOptionAlternative("predicted_labels", "l");
  parser.defineOptionAlternative("train", "t");
  parser.defineOptionAlternative("predict", "p");
}

inline void DefineEvaluateOptions(CommandLineProcessing::ArgvParser& parser) {
  parser.setIntroductoryDescription("Pellumar course, program for testing task 2. Talverin, 2013.");
  parser.setHelpOption("h", "help", "Print this help message");
  // The 3 stands for a value and a required option together, as the <value> [required] in
  // kEvaluateHelp shows.
  parser.defineOption("gt_labels", "File with ground truth labels", 3);
  parser.defineOption("predicted_labels", "File with predicted labels", 3);
  parser.defineOptionAlternative("gt_labels", "g");
  // The letter p means predicted_labels here but predict for classify, where predicted_labels has
  // l.
  parser.defineOptionAlternative("predicted_labels", "p");
}

// The help texts those definitions give, as usageDescription(80) returns them.
inline const char kClassifyHelp[] =
    "Pellumar course, task 2. Talverin, 2013.\n"
    "\n"
    "Available options\n"
    "-----------------\n"
    "-h, --help\n"
    "    Print this help message\n"
    "\n"
    "-d <value>, --data_set <value> [required]\n"
    "    File with dataset\n"
    "\n"
    "-m <value>, --model <value> [required]\n"
    "    Path to file to save or load model\n"
    "\n"
    "-l <value>, --predicted_labels <value>\n"
    "    Path to file to save prediction results\n"
    "\n"
    "-t, --train\n"
    "    Train classifier\n"
    "\n"
    "-p, --predict\n"
    "    Predict dataset\n"
    "\n";

inline const char kEvaluateHelp[] =
    "Pellumar course, program for testing task 2. Talverin, 2013.\n"
    "\n"
    "Available options\n"
    "-----------------\n"
    "-h, --help\n"
    "    Print this help message\n"
    "\n"
    "-g <value>, --gt_labels <value> [required]\n"
    "    File with ground truth labels\n"
    "\n"
    "-p <value>, --predicted_labels <value> [required]\n"
    "    File with predicted labels\n"
    "\n";

// Parses the arguments after a command name.
inline int ParseArguments(CommandLineProcessing::ArgvParser& parser,
                          const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"program"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  // The count covers the name but not the closing null: for {"-d", "x"} it is 3, while argv has 4
  // entries.
  return parser.parse(static_cast<int>(arguments.size() + 1), argv.data());
}

#endif
