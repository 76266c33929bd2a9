#pragma once
// The command line of classify, declared in one place for classify and
// classify-mpi, their tests and the parser's fuzz target.

#include <string>

#include "cmdline/argv_parser.h"
#include "extraction/sets/feature_set.h"

// The introduction, the help option and the five options with their
// one-letter alternatives, in the order the help text lists them.
void DefineClassifyOptions(CommandLineProcessing::ArgvParser& parser);

// The options that tune the training, defined after the five: the cost
// (--cost, -c), cross-validation (--folds, --search_cost), class weights
// (--balance_classes), the threads of the cross-validation (--threads) and
// the feature set (--feature_set).
// The help text stays that of the five: a run without these options is the
// run it always was.
void DefineTrainingOptions(CommandLineProcessing::ArgvParser& parser);

// Of those, the ones classify-mpi's help shows: --cost and --balance_classes
// (it takes --feature_set too).
void DefineCostOptions(CommandLineProcessing::ArgvParser& parser);

// classify-mpi's help: what it does, the five options and the two it tunes
// the training with.
void DefineClassifyMpiHelp(CommandLineProcessing::ArgvParser& parser);

// How the training is tuned; the defaults are the training it always was.
struct TrainingChoices {
  double cost = 0.01;
  int folds = 0;  // 0: no cross-validation; with search_cost, 0 means 5
  bool search_cost = false;
  bool balance_classes = false;
  int threads = 0;  // 0: as many as the processors this process may use
  FeatureSet feature_set = FeatureSet::kClassic;

  bool cross_validates() const { return folds > 0 || search_cost; }
};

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
  TrainingChoices training;
  // Why the command cannot run (a tuning value out of its range, or given
  // without --train), before anything is read; empty when it can.
  std::string refusal;
};

// The command of a parser that has parsed a classify command line, with the
// training options when the parser defines them.
ClassifyCommand ReadClassifyCommand(const CommandLineProcessing::ArgvParser& parser);
