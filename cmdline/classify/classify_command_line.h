#pragma once
// The command line of classify, declared in one place for classify and
// classify-mpi, their tests and the parser's fuzz target.

#include <string>

#include "cmdline/argv_parser.h"

// The introduction, the help option and the five options with their
// one-letter alternatives, in the order the help text lists them.
void DefineClassifyOptions(CommandLineProcessing::ArgvParser& parser);

// What a parsed classify command line asks for.
struct ClassifyCommand {
  std::string data_set_path;
  std::string model_path;
  bool train = false;
  bool predict = false;
  // Without a predictions path the predict mode is refused only after the
  // training, as it always was.
  bool write_predictions = false;
  std::string predictions_path;  // empty unless write_predictions
};

// The command of a parser that has parsed a classify command line.
ClassifyCommand ReadClassifyCommand(const CommandLineProcessing::ArgvParser& parser);
