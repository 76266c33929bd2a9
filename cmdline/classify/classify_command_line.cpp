/*
 * Defines the options of classify and classify-mpi on a parser and turns a finished parse into one
 * ClassifyCommand. The parser deals in strings only; the ranges of the tuning values and the
 * combinations that exclude each other are checked here. Those checks run in a fixed order, and
 * the first that fails becomes the command's refusal text instead of an exception. Define the
 * options before the parse, and read the command only after the parse has returned ParseOk.
 */
#include "cmdline/classify/classify_command_line.h"

#include "cmdline/feature_set/feature_set_option.h"

#include <cstdlib>

#include "characters/c_locale.h"
#include "classifier/liblinear/cost_range.h"
#include "messages/quoted_path.h"

namespace {

// Plain decimal or exponent form: digits with an optional point (or a point
// and digits), then optionally e or E, a sign and digits. No sign in front,
// no blanks, no hexadecimal, no words such as inf or nan.
bool IsDecimalNumber(const std::string& text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  }
  // digits counts both sides of the point, so "5." and ".5" pass while "." alone does not.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
    }
    // An exponent needs at least one digit: "1e" and "1e+" are refused, "1e-3" goes on to the end.
    if (i == exponent_start) return false;
  }
  // Anything left over, such as the "x" of "1x", refuses the whole text.
  return i == text.size();
}

// A cost from kLowestCost to kHighestCost, or false.
bool ReadCost(const std::string& text, double* cost) {
  // The form is checked first because strtod alone would also take leading blanks, a sign,
  // hexadecimal and "inf", and would stop quietly at trailing text.
  if (!IsDecimalNumber(text)) return false;
  const double value = std::strtod(text.c_str(), nullptr);
  // A number too large for a double, such as 1e999, reads as infinity and fails the upper bound.
  // On refusal *cost keeps its earlier value.
  if (!(value >= kLowestCost && value <= kHighestCost)) return false;
  *cost = value;
  return true;
}

// A whole number from low to high, or false.
bool ReadWhole(const std::string& text, int low, int high, int* number) {
  // Nine digits at most, 999999999, fit a 32-bit long and int, so neither strtol nor the cast can
  // overflow. Leading zeros count: "0000000005" is refused for its length.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < low || value > high) return false;
  *number = static_cast<int>(value);
  return true;
}

std::string Refusal(const std::string& option, const std::string& rule, const std::string& given) {
  return "Option --" + option + " takes " + rule + ", not " + QuotedValue(given) + ".";
}

// The training options' values, or the first refusal.
std::string ReadTrainingChoices(const CommandLineProcessing::ArgvParser& parser, bool train,
                                TrainingChoices* choices) {
  // Whether "cost" is defined tells if this parser has training options at all; without it the
  // choices keep their defaults.
  if (!parser.isDefinedOption("cost")) return "";
  // The switches take no value; the parser would store one given with "=",
  // and the switch would be taken as given whatever the value says.
  for (const char* name : {"search_cost", "balance_classes"}) {
    // foundOption comes first because optionValue prints a misuse line for an option that was not
    // given.
    if (parser.foundOption(name) && !parser.optionValue(name).empty()) {
      return Refusal(name, "no value", parser.optionValue(name));
    }
  }
  const char* const names[] = {"cost",    "folds",      "search_cost", "balance_classes",
                               "threads", "feature_set"};
  for (const char* name : names) {
    // Without --train a tuning option is refused before its own value is examined.
    if (parser.foundOption(name) && !train) {
      return std::string("Option --") + name + " tunes the training: give it with --train.";
    }
  }
  choices->search_cost = parser.foundOption("search_cost");
  choices->balance_classes = parser.foundOption("balance_classes");
  const std::string set_refusal = ReadFeatureSet(parser, &choices->feature_set);
  if (!set_refusal.empty()) return set_refusal;
  // The value is read only when the option was given, so an absent option leaves the default; the
  // same holds for folds and threads below.
  if (parser.foundOption("cost") && !ReadCost(parser.optionValue("cost"), &choices->cost)) {
    return Refusal("cost",
                   "a cost C from 1e-10 to 1e10 in plain decimal or exponent form "
                   "(such as 0.01 or 1e-3)",
                   parser.optionValue("cost"));
  }
  if (choices->search_cost && parser.foundOption("cost")) {
    return "Options --cost and --search_cost both set the cost: give one of them.";
  }
  if (parser.foundOption("folds") &&
      !ReadWhole(parser.optionValue("folds"), 2, 100, &choices->folds)) {
    return Refusal("folds", "a whole number of folds from 2 to 100", parser.optionValue("folds"));
  }
  if (parser.foundOption("threads") &&
      !ReadWhole(parser.optionValue("threads"), 1, 256, &choices->threads)) {
    return Refusal("threads", "a whole number of threads from 1 to 256",
                   parser.optionValue("threads"));
  }
  // cross_validates() looks at folds and search_cost, so this check must stay after both have been
  // read.
  if (parser.foundOption("threads") && !choices->cross_validates()) {
    return "Option --threads sets the threads of the cross-validation: give it with --folds or "
           "--search_cost.";
  }
  return "";
}

}  // namespace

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
  // Alternatives are added after their originals, because defineOptionAlternative refuses an
  // original it does not know.
  parser.defineOptionAlternative("data_set", "d");
  parser.defineOptionAlternative("model", "m");
  parser.defineOptionAlternative("predicted_labels", "l");
  parser.defineOptionAlternative("train", "t");
  parser.defineOptionAlternative("predict", "p");
}

void DefineCostOptions(CommandLineProcessing::ArgvParser& parser) {
  using namespace CommandLineProcessing;
  // ReadTrainingChoices takes the presence of this option as the sign that the parser has training
  // options.
  parser.defineOption("cost", "The cost C of the training (default 0.01)", RequiresValue);
  parser.defineOption("balance_classes", "Weight each class's cost by its rarity", 0);
  parser.defineOptionAlternative("cost", "c");
}

void DefineTrainingOptions(CommandLineProcessing::ArgvParser& parser) {
  using namespace CommandLineProcessing;
  // This already brings in the cost options; a separate DefineCostOptions on the same parser would
  // be refused with misuse lines on standard error.
  DefineCostOptions(parser);
  parser.defineOption("folds", "Cross-validate in this many folds (2 to 100) before training",
                      RequiresValue);
  parser.defineOption("search_cost", "Choose the cost by cross-validation (5 folds by default)", 0);
  parser.defineOption("threads", "Threads of the cross-validation (default: every processor)",
                      RequiresValue);
  DefineFeatureSetOption(parser);
}

void DefineClassifyMpiHelp(CommandLineProcessing::ArgvParser& parser) {
  DefineClassifyOptions(parser);
  DefineCostOptions(parser);
  // Replaces the introduction that DefineClassifyOptions set, so it has to come after that call.
  parser.setIntroductoryDescription(
      "Trains classify's classifier, or predicts with it, spread over the processes of an MPI "
      "job.");
}

ClassifyCommand ReadClassifyCommand(const CommandLineProcessing::ArgvParser& parser) {
  ClassifyCommand command;
  // Both paths belong to required options, so after a successful parse they are present and can be
  // read without asking foundOption.
  command.data_set_path = parser.optionValue("data_set");
  command.model_path = parser.optionValue("model");
  command.train = parser.foundOption("train");
  command.predict = parser.foundOption("predict");
  // --predicted_labels without --predict is ignored: the path stays empty and no predictions are
  // asked for.
  command.write_predictions = command.predict && parser.foundOption("predicted_labels");
  if (command.write_predictions) command.predictions_path = parser.optionValue("predicted_labels");
  command.refusal = ReadTrainingChoices(parser, command.train, &command.training);
  // Runs after the options are read, so that an explicit number stands: --search_cost alone gives
  // 5 folds, with --folds 10 it stays at 10.
  if (command.training.search_cost && command.training.folds == 0) command.training.folds = 5;
  return command;
}
