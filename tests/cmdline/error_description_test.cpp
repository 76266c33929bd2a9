/*
 * Checks the texts an ArgvParser gives for the result codes of a parse. One test parses a single
 * refused command line and then asks for a table of codes; the other gives each case a fresh
 * parser and passes the returned code straight to parseErrorDescription. Both depend on the parser
 * remembering the option its last parse stopped at, because the texts quote it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "cmdline/classify/classify_command_line.h"
#include "cmdline/argv_parser.h"
#include "tests/support/parse_arguments.h"

using namespace CommandLineProcessing;

TEST(ParseErrorDescription, EveryCode) {
  ArgvParser parser;
  DefineClassifyOptions(parser);
  // This refused parse leaves 'x' as the error option, and the texts below quote it whichever code
  // is asked for.
  ASSERT_EQ(ParseArguments(parser, {"-x"}), ParseUnknownOption);

  const std::string unknownCode = "ArgvParser::documentParserErrors(): Unknown error code\n";
  struct Case {
    int code;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {ParseOk, "", ""},
      {ParseUnknownOption, "Unknown option: 'x'", ""},
      {ParseMissingValue, "Missing required value for option: 'x'", ""},
      {ParseMisplacedOption,
       "Misplaced option 'x' detected. All option have to be BEFORE the first argument", ""},
      {ParseMalformedShortOptions, "Malformed short-options: 'x'", ""},
      {ParseRequiredOptionMissing, "Required option missing: 'x'", ""},
      {ParseHelpRequested, parser.usageDescription(80), ""},
      {3, "", unknownCode},
      {64, "", unknownCode},
      {-1, "", unknownCode},
      {INT_MIN, "", unknownCode},
      {INT_MAX, "", unknownCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Capture starts anew for each code, so a known code is held to write nothing, while an
    // unknown one returns an empty text and writes its message here.
    testing::internal::CaptureStderr();
    EXPECT_EQ(parser.parseErrorDescription(c.code), c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
  }
}

// The messages the programs print for their typical refusals.
TEST(ParseErrorDescription, AfterParsing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string text;
  };
  const Case cases[] = {
      {{}, "Required option missing: '-d, --data_set'"},
      {{"-d", "a"}, "Required option missing: '-m, --model'"},
      {{"--data"}, "Unknown option: 'data'"},
      {{"-d"}, "Missing required value for option: 'd'"},
      {{"-d", "a", "-m", "b", "c", "-t"},
       "Misplaced option '-t' detected. All option have to be BEFORE the first argument"},
      {{"-tp=1"}, "Malformed short-options: 'tp'"},
  };
  for (const Case& c : cases) {
    ArgvParser parser;
    DefineClassifyOptions(parser);
    EXPECT_EQ(parser.parseErrorDescription(ParseArguments(parser, c.arguments)), c.text);
  }
}
