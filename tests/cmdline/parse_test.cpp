/*
 * Feeds argument vectors to an ArgvParser and checks what the parse leaves behind: the result
 * code, the option it stopped at, the options found with their values, and the plain arguments.
 * The tables go through ExpectParsed, which builds a new parser for each case so that no case sees
 * another's results. The later tests call the parser directly for null or miscounted vectors, name
 * order, a missing help option and repeated parses on one parser.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cmdline/classify/classify_command_line.h"
#include "cmdline/argv_parser.h"
#include "tests/support/parse_arguments.h"

using namespace CommandLineProcessing;

namespace {

struct ParseCase {
  std::vector<std::string> arguments;
  int result;
  // Empty after success or a help request. A missing required option gives its whole list of
  // names, such as "-d, --data_set"; an unknown -x gives "x", while a misplaced --train keeps its
  // dashes.
  std::string errorOption;
  std::map<std::string, std::string> found;  // long name -> value
  std::vector<std::string> plain;
};

// Brackets keep empty arguments visible in the trace: {"-d", ""} becomes "[-d][]".
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "[" + argument + "]";
  return text;
}

void ExpectParsed(const ParseCase& c) {
  SCOPED_TRACE(Joined(c.arguments));
  ArgvParser parser;
  DefineClassifyOptions(parser);
  EXPECT_EQ(ParseArguments(parser, c.arguments), c.result);
  EXPECT_EQ(parser.errorOption(), c.errorOption);
  EXPECT_EQ(parser.allArguments(), c.plain);
  // All five long names are asked for, so an option that was recorded although the case does not
  // list it fails too.
  for (const std::string name : {"data_set", "model", "predicted_labels", "train", "predict"}) {
    const auto expected = c.found.find(name);
    EXPECT_EQ(parser.foundOption(name), expected != c.found.end()) << name;
    if (expected != c.found.end()) {
      EXPECT_EQ(parser.optionValue(name), expected->second) << name;
    }
  }
}

const std::string kLong(100000, 'x');

}  // namespace

// Parsing stops at the first refusal or help request but keeps what was found before it: "-th"
// records train and then reports help, and "-tx" records train and then refuses x.
TEST(Parse, ClassifyArgumentVectors) {
  // A value may come in the next element or after "=", and further "=" signs are dropped, so
  // "--data_set=a=b" yields "ab". An option string is not taken as a value, so "-d" before "-t"
  // lacks one, while "-5" and "-" are accepted. In the group "-dm" both options count as found
  // with empty values even though they require one. When an option is repeated, the last value
  // stays.
  const ParseCase cases[] = {
      {{}, ParseRequiredOptionMissing, "-d, --data_set", {}, {}},
      {{"-m", "m.bin"}, ParseRequiredOptionMissing, "-d, --data_set", {{"model", "m.bin"}}, {}},
      {{"-d", "a.txt"}, ParseRequiredOptionMissing, "-m, --model", {{"data_set", "a.txt"}}, {}},
      {{"--help"}, ParseHelpRequested, "", {}, {}},
      {{"-h"}, ParseHelpRequested, "", {}, {}},
      {{"-th"}, ParseHelpRequested, "", {{"train", ""}}, {}},
      {{"--h"}, ParseUnknownOption, "-", {}, {}},
      {{"-d", "a.txt", "--model=m.bin"},
       ParseOk,
       "",
       {{"data_set", "a.txt"}, {"model", "m.bin"}},
       {}},
      {{"-d=a.txt", "-m", "m.bin"}, ParseOk, "", {{"data_set", "a.txt"}, {"model", "m.bin"}}, {}},
      {{"--data_set=a=b", "-m", "m.bin"},
       ParseOk,
       "",
       {{"data_set", "ab"}, {"model", "m.bin"}},
       {}},
      {{"--model=", "-d", "a.txt"}, ParseUnknownOption, "model=", {}, {}},
      {{"-d", "a.txt", "--model"}, ParseMissingValue, "model", {{"data_set", "a.txt"}}, {}},
      {{"-d", "-t", "-m", "m.bin"}, ParseMissingValue, "d", {}, {}},
      {{"-d", "-5", "-m", "-"}, ParseOk, "", {{"data_set", "-5"}, {"model", "-"}}, {}},
      {{"-dm"}, ParseOk, "", {{"data_set", ""}, {"model", ""}}, {}},
      {{"-dm=x"}, ParseMalformedShortOptions, "dm", {}, {}},
      {{"-d", "a", "-m", "b", "extra"},
       ParseOk,
       "",
       {{"data_set", "a"}, {"model", "b"}},
       {"extra"}},
      {{"-d", "a", "-m", "b", "extra", "--train"},
       ParseMisplacedOption,
       "--train",
       {{"data_set", "a"}, {"model", "b"}},
       {"extra"}},
      {{"-d", "a", "-m", "b", "extra", "-h"},
       ParseMisplacedOption,
       "-h",
       {{"data_set", "a"}, {"model", "b"}},
       {"extra"}},
      {{"-x"}, ParseUnknownOption, "x", {}, {}},
      {{"-tx"}, ParseUnknownOption, "x", {{"train", ""}}, {}},
      {{"-H"}, ParseUnknownOption, "H", {}, {}},
      {{"-d", "a", "-d", "b", "-m", "c"}, ParseOk, "", {{"data_set", "b"}, {"model", "c"}}, {}},
  };
  for (const ParseCase& c : cases) ExpectParsed(c);
}

TEST(Parse, OddElementsNeverBreakTheParser) {
  // A plain argument ends the option part: after a leading "-5", "-d" is misplaced. "--" has no
  // special meaning and is kept as a plain argument. "-d=" is read as a group, so d is found with
  // an empty value before "=" is refused.
  const ParseCase cases[] = {
      // Empty strings, lone dashes and negative numbers are plain arguments.
      {{""}, ParseRequiredOptionMissing, "-d, --data_set", {}, {""}},
      {{"-d", "a", "-m", "b", "", "-", "--", "-5"},
       ParseOk,
       "",
       {{"data_set", "a"}, {"model", "b"}},
       {"", "-", "--", "-5"}},
      {{"-5", "-d", "a"}, ParseMisplacedOption, "-d", {}, {"-5"}},
      // Three characters are a group, not a long option.
      {{"---"}, ParseUnknownOption, "-", {}, {}},
      {{"----"}, ParseUnknownOption, "--", {}, {}},
      {{"--="}, ParseUnknownOption, "-", {}, {}},
      {{"--=x"}, ParseUnknownOption, "=x", {}, {}},
      {{"-="}, ParseUnknownOption, "=", {}, {}},
      {{"-d="}, ParseUnknownOption, "=", {{"data_set", ""}}, {}},
      {{"-d"}, ParseMissingValue, "d", {}, {}},
      {{"--data_set", "--model", "m"}, ParseMissingValue, "data_set", {}, {}},
      {{"-t=x", "--predict=y", "-d", "a", "-m", "b"},
       ParseOk,
       "",
       {{"train", "x"}, {"predict", "y"}, {"data_set", "a"}, {"model", "b"}},
       {}},
      {{"-h=x"}, ParseHelpRequested, "", {}, {}},
      {{"--help=x"}, ParseHelpRequested, "", {}, {}},
      {{"-l", "p.txt", "-x", "-h"}, ParseUnknownOption, "x", {{"predicted_labels", "p.txt"}}, {}},
      // Non-ASCII bytes are compared byte by byte; a group names one byte.
      {{"-\xc3\xa9"}, ParseUnknownOption, "\xc3", {}, {}},
      {{"--data_set=\xc3\xa9", "-m", "b"},
       ParseOk,
       "",
       {{"data_set", "\xc3\xa9"}, {"model", "b"}},
       {}},
      {{"--\xc3\xa9t\xc3\xa9"}, ParseUnknownOption, "\xc3\xa9t\xc3\xa9", {}, {}},
      {{"-d", kLong, "-m", "b", kLong},
       ParseOk,
       "",
       {{"data_set", kLong}, {"model", "b"}},
       {kLong}},
      {{"--" + kLong}, ParseUnknownOption, kLong, {}, {}},
  };
  for (const ParseCase& c : cases) ExpectParsed(c);
}

TEST(Parse, EmptyOrShortArgumentVectors) {
  ArgvParser parser;
  DefineClassifyOptions(parser);
  // With no elements at all, the parse still checks the required options and must not read through
  // the null pointer.
  EXPECT_EQ(parser.parse(0, nullptr), ParseRequiredOptionMissing);
  const char* commandOnly[] = {"classify", nullptr};
  EXPECT_EQ(parser.parse(1, commandOnly), ParseRequiredOptionMissing);
  // A negative count is treated like an empty vector.
  EXPECT_EQ(parser.parse(-3, commandOnly), ParseRequiredOptionMissing);
  // A count larger than the vector: the terminating null ends it.
  const char* helpThenEnd[] = {"classify", "-h", nullptr};
  EXPECT_EQ(parser.parse(7, helpThenEnd), ParseHelpRequested);
  EXPECT_EQ(parser.errorOption(), "");
}

TEST(Parse, RequiredOptionNamesComeInByteOrder) {
  ArgvParser parser;
  parser.defineOption("alpha", "", RequiredOption);
  parser.defineOptionAlternative("alpha", "x");
  // Names sort without their dashes: B (0x42), alpha (0x61), x (0x78), hence the order expected
  // below.
  parser.defineOptionAlternative("alpha", "B");
  EXPECT_EQ(ParseArguments(parser, {}), ParseRequiredOptionMissing);
  EXPECT_EQ(parser.errorOption(), "-B, --alpha, -x");
}

TEST(Parse, WithoutHelpOptionHelpIsUnknown) {
  ArgvParser parser;
  // Only x is defined; h would become a known name through setHelpOption, which is not called
  // here.
  parser.defineOption("x", "", 0);
  EXPECT_EQ(ParseArguments(parser, {"-h"}), ParseUnknownOption);
  EXPECT_EQ(ParseArguments(parser, {"-x"}), ParseOk);
}

// Every parse starts from empty results, so nothing of a first
// parse leaks into the second (found options, plain arguments, error text).
TEST(Parse, SecondParseStartsFromEmptyResults) {
  ArgvParser parser;
  DefineClassifyOptions(parser);
  ASSERT_EQ(ParseArguments(parser, {"-d", "a", "-m", "b", "-t", "extra"}), ParseOk);
  EXPECT_EQ(ParseArguments(parser, {"-m", "c"}), ParseRequiredOptionMissing);
  EXPECT_EQ(parser.errorOption(), "-d, --data_set");
  EXPECT_FALSE(parser.foundOption("train"));
  EXPECT_EQ(parser.arguments(), 0u);
  // The same refusal again shows that the names are not appended to those of the previous one.
  EXPECT_EQ(ParseArguments(parser, {"-m", "c"}), ParseRequiredOptionMissing);
  EXPECT_EQ(parser.errorOption(), "-d, --data_set");
  EXPECT_EQ(ParseArguments(parser, {"-d", "e", "-m", "f"}), ParseOk);
  EXPECT_EQ(parser.errorOption(), "");
  // The value can be read by the alternative name too; d stands for data_set.
  EXPECT_EQ(parser.optionValue("d"), "e");
}
