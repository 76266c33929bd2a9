// classify's options that tune the training: their values, their refusals,
// and a help text that stays that of the five options.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cmdline/classify/classify_command_line.h"
#include "tests/support/parse_arguments.h"

using namespace CommandLineProcessing;

namespace {

// Parses the arguments after a fixed -d and -m, so that a case lists only what it tests, and
// returns the command read from the result. The parse itself must succeed: refusals checked with
// this helper come from ReadClassifyCommand, not from the parser.
ClassifyCommand CommandOf(const std::vector<std::string>& arguments) {
  ArgvParser parser;
  DefineClassifyOptions(parser);
  DefineTrainingOptions(parser);
  std::vector<std::string> all = {"-d", "list.txt", "-m", "model.txt"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(ParseArguments(parser, all), ParseOk);
  return ReadClassifyCommand(parser);
}

TEST(TrainingOptions, AcceptedValues) {
  struct Case {
    std::vector<std::string> arguments;
    double cost;
    int folds;
    bool search_cost;
    bool balance_classes;
    int threads;
    // Has a default, so cases without the option can leave it out and expect the classic set.
    FeatureSet set = FeatureSet::kClassic;
  };
  // When left out, the cost is 0.01 and folds and threads are 0. --search_cost alone turns on 5
  // folds, and an explicit --folds overrides that, as with 10. The limits themselves are accepted:
  // costs 1e-10 and 1e10, folds 2 and 100, and 256 threads.
  const Case cases[] = {
      {{"-t"}, 0.01, 0, false, false, 0},
      {{"-t", "-c", "0.5"}, 0.5, 0, false, false, 0},
      {{"-t", "--cost=1e-3"}, 1e-3, 0, false, false, 0},
      {{"-t", "--cost", "2.5E+2"}, 250, 0, false, false, 0},
      {{"-t", "--cost", ".25"}, 0.25, 0, false, false, 0},
      {{"-t", "--cost", "7."}, 7, 0, false, false, 0},
      {{"-t", "--cost", "1e-10"}, 1e-10, 0, false, false, 0},
      {{"-t", "--cost", "10000000000"}, 1e10, 0, false, false, 0},
      {{"-t", "--cost", "0.0000000001"}, 1e-10, 0, false, false, 0},
      {{"-t", "--folds", "2"}, 0.01, 2, false, false, 0},
      {{"-t", "--folds", "100", "--threads", "3"}, 0.01, 100, false, false, 3},
      {{"-t", "--search_cost"}, 0.01, 5, true, false, 0},
      {{"-t", "--search_cost", "--folds", "10", "--threads", "256"}, 0.01, 10, true, false, 256},
      {{"-t", "--balance_classes", "-c", "4"}, 4, 0, false, true, 0},
      {{"-t", "--feature_set", "classic"}, 0.01, 0, false, false, 0, FeatureSet::kClassic},
      {{"-t", "--feature_set=extended", "-c", "2"}, 2, 0, false, false, 0, FeatureSet::kExtended},
      {{"-t", "--feature_set", "extended", "--search_cost", "--balance_classes"},
       0.01,
       5,
       true,
       true,
       0,
       FeatureSet::kExtended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ClassifyCommand command = CommandOf(c.arguments);
    EXPECT_EQ(command.refusal, "");
    // The comparison is exact, so the typed text has to convert to the same double as the literal
    // in the table: "0.0000000001" must equal 1e-10.
    EXPECT_EQ(command.training.cost, c.cost);
    EXPECT_EQ(command.training.folds, c.folds);
    EXPECT_EQ(command.training.search_cost, c.search_cost);
    EXPECT_EQ(command.training.balance_classes, c.balance_classes);
    EXPECT_EQ(command.training.threads, c.threads);
    EXPECT_EQ(command.training.feature_set, c.set);
  }
}

TEST(TrainingOptions, RefusalsNameTheOptionAndItsRule) {
  // Ends in an opening quote; a case adds the shown value, the closing quote and a full stop.
  const std::string cost_rule =
      "Option --cost takes a cost C from 1e-10 to 1e10 in plain decimal or exponent form (such "
      "as 0.01 or 1e-3), not \"";
  struct Case {
    std::vector<std::string> arguments;
    std::string refusal;
  };
  std::vector<Case> cases;
  // "--option=" with nothing after it is an unknown option to the parser; an
  // empty value comes as an element of its own.
  const auto given = [](const std::string& option, const std::string& value) {
    // The "=" form keeps option and value in one element, so the value cannot be taken for an
    // option or a plain argument.
    return value.empty() ? std::vector<std::string>{"-t", "--" + option, value}
                         : std::vector<std::string>{"-t", "--" + option + "=" + value};
  };
  // These values break the form or the range: "1e" lacks exponent digits, "0x1p-3" is hexadecimal,
  // "1e400" is beyond a double and 9.99e-11 lies just under the lower end.
  for (const std::string bad :
       {"0", "0.0", "-1", "+1", "nan", "inf", "1e400", "0.01x", "", " 1", "0x1p-3", "1e", "e5", ".",
        "1,5", "1e-400",
        // Outside the costs the solvers train with: subnormal, tiny,
        // just past either end, huge.
        "1e-320", "1e-310", "1e-20", "9.99e-11", "1.0000001e10", "10000000001", "1e100"}) {
    cases.push_back({given("cost", bad), cost_rule + bad + "\"."});
  }
  // 99999999999 does not fit a 32-bit int and must get the same message as 101.
  for (const std::string bad : {"1", "0", "101", "-3", "2.0", "", "5x", "99999999999"}) {
    cases.push_back(
        {given("folds", bad),
         "Option --folds takes a whole number of folds from 2 to 100, not \"" + bad + "\"."});
  }
  // --folds 3 is given because --threads without cross-validation is refused with another message.
  for (const std::string bad : {"0", "257", "two"}) {
    cases.push_back(
        {{"-t", "--folds", "3", "--threads=" + bad},
         "Option --threads takes a whole number of threads from 1 to 256, not \"" + bad + "\"."});
  }
  // A typed value is shown escaped and cut after 40 bytes, as in every
  // message; 40 bytes are shown whole.
  const std::string digits_40 = "1234567890123456789012345678901234567890";
  // Pairs of typed value and shown text. A quote becomes \x22 and a backslash \x5c, so a value
  // cannot seem to close the quoted part of the message. Of the terminal sequence only the control
  // byte 0x1b is replaced; "[2J" is printable and stays.
  const std::pair<std::string, std::string> shown[] = {
      {"a\"b\\x", "a\\x22b\\x5cx"},
      {"1\t\x1b[2J\x7f", "1\\x09\\x1b[2J\\x7f"},
      {std::string(300, 'x'), std::string(40, 'x') + "..."},
      {digits_40 + "x", digits_40 + "..."},
  };
  // Escaping and cutting must be the same for a decimal number, a name and a whole number.
  for (const auto& [typed, text] : shown) {
    cases.push_back({given("cost", typed), cost_rule + text + "\"."});
    cases.push_back({given("feature_set", typed),
                     "Option --feature_set takes the name of a feature set, classic or extended, "
                     "not \"" +
                         text + "\"."});
    cases.push_back(
        {given("folds", typed),
         "Option --folds takes a whole number of folds from 2 to 100, not \"" + text + "\"."});
  }
  // Exactly 40 bytes, so no dots follow; the value is refused for its range.
  cases.push_back(
      {given("folds", digits_40),
       "Option --folds takes a whole number of folds from 2 to 100, not \"" + digits_40 + "\"."});
  // Names match exactly: a capital, a trailing blank or a list of two is refused.
  for (const std::string bad : {"", "Extended", "extended ", "hog", "classic,extended"}) {
    cases.push_back({given("feature_set", bad),
                     "Option --feature_set takes the name of a feature set, classic or extended, "
                     "not \"" +
                         bad + "\"."});
  }
  // The value is valid here; the refusal comes from the missing -t alone.
  cases.push_back({{"-p", "-l", "out.txt", "--feature_set", "extended"},
                   "Option --feature_set tunes the training: give it with --train."});
  for (const std::string option : {"--search_cost", "--balance_classes"}) {
    cases.push_back({{"-p", "-l", "out.txt", option},
                     "Option " + option + " tunes the training: give it with --train."});
  }
  // A switch takes no value: one given with "=" is refused whatever it says,
  // with or without --train.
  for (const std::string option : {"search_cost", "balance_classes"}) {
    const std::pair<std::string, std::string> values[] = {
        {"false", "false"}, {"0", "0"}, {"1", "1"}, {"a\"b", "a\\x22b"}};
    for (const auto& [typed, text] : values) {
      // The parser accepts a value on an option that requires none, so this refusal has to come
      // after the parse. Even "1" is refused.
      cases.push_back(
          {given(option, typed), "Option --" + option + " takes no value, not \"" + text + "\"."});
    }
    // Without --train, the value is complained about rather than the missing --train.
    cases.push_back({{"-p", "-l", "out.txt", "--" + option + "=no"},
                     "Option --" + option + " takes no value, not \"no\"."});
  }
  cases.push_back({{"-c", "0.1"}, "Option --cost tunes the training: give it with --train."});
  cases.push_back({{"-t", "--search_cost", "-c", "0.1"},
                   "Options --cost and --search_cost both set the cost: give one of them."});
  // --train is present here, so what the message asks for is an option that cross-validates.
  cases.push_back({{"-t", "--threads", "2"},
                   "Option --threads sets the threads of the cross-validation: give it with "
                   "--folds or --search_cost."});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(CommandOf(c.arguments).refusal, c.refusal);
  }
}

TEST(TrainingOptions, ReadOnlyWhereTheParserDefinesThem) {
  // classify's five options alone (a parser without the training options)
  // give the default training.
  ArgvParser parser;
  // DefineTrainingOptions is left out, so ReadClassifyCommand has to cope with a parser that does
  // not know those options and fall back to a cost of 0.01 without cross-validation.
  DefineClassifyOptions(parser);
  ASSERT_EQ(ParseArguments(parser, {"-d", "a", "-m", "b", "-t"}), ParseOk);
  const ClassifyCommand command = ReadClassifyCommand(parser);
  EXPECT_EQ(command.refusal, "");
  EXPECT_EQ(command.training.cost, 0.01);
  EXPECT_FALSE(command.training.cross_validates());
}

}  // namespace
