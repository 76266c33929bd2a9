/*
 * Compares help texts from ArgvParser with exact expected strings. Options are defined on a
 * parser, then the text is taken either through the help result code of a parse or directly from
 * usageDescription with a chosen width. The cases cover the order of names and return codes, the
 * column where a description starts, and widths down to 0, where nothing is wrapped or indented.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cmdline/classify/classify_command_line.h"
#include "cmdline/argv_parser.h"
#include "evaluate/command_line.h"
#include "features/command_line.h"
#include "report/command_line.h"
#include "tests/support/expected_help_texts.h"
#include "tests/support/parse_arguments.h"

using namespace CommandLineProcessing;

TEST(HelpText, ProgramsByteForByte) {
  struct Case {
    void (*define)(ArgvParser&);
    const char* help;
  };
  const Case cases[] = {{DefineClassifyOptions, kClassifyHelp},
                        {DefineEvaluateOptions, kEvaluateHelp},
                        {DefineFeaturesOptions, kFeaturesHelp},
                        {DefineReportOptions, kReportHelp}};
  for (const Case& c : cases) {
    ArgvParser parser;
    c.define(parser);
    // Help wins over missing required options: -h alone is a help request even for classify, which
    // otherwise insists on --data_set and --model.
    ASSERT_EQ(ParseArguments(parser, {"-h"}), ParseHelpRequested);
    EXPECT_EQ(parser.parseErrorDescription(ParseHelpRequested), c.help);
  }
}

TEST(HelpText, NamesInByteOrderAndMissingDescription) {
  ArgvParser parser;
  parser.defineOption("alpha", "", RequiredOption);
  parser.defineOptionAlternative("alpha", "x");
  parser.defineOption("b", "Lower and upper case", RequiresValue);
  // Names sort by byte value, so 'B' (0x42) is listed before 'b' (0x62) although it is added
  // later.
  parser.defineOptionAlternative("b", "B");
  EXPECT_EQ(parser.usageDescription(80),
            "Available options\n"
            "-----------------\n"
            "--alpha, -x [required]\n"
            "    (no description)\n"
            "\n"
            "-B <value>, -b <value>\n"
            "    Lower and upper case\n"
            "\n");
}

TEST(HelpText, EmptyParserGivesEmptyText) {
  ArgvParser parser;
  EXPECT_EQ(parser.usageDescription(80), "");
}

TEST(HelpText, ReturnCodes) {
  struct Case {
    int code;
    std::string description;
    unsigned int width;
    std::string line;
  };
  // A code follows four blanks and is padded to six characters, so a description starts after 10
  // characters: -99999 fills its field and touches the description, and 1234567 no longer fits. At
  // width 20 that leaves 10 columns for text, so "one two" stands alone because adding "three"
  // would need 13.
  const Case cases[] = {
      {-1, "Failure", 80, "    -1    Failure"},
      {0, "Success", 80, "    0     Success"},
      {-99999, "Six", 80, "    -99999Six"},
      {3, "one two three four five", 20, "    3     one two\n          three\n          four five"},
      // Outside the range where the code fits in front of the
      // description's column, both stay whole, one blank apart; an empty
      // description leaves the code alone. Nothing is cut or read past an end.
      {1234567, "Failure", 80, "    1234567 Failure"},
      {-2147483647 - 1, "Lowest", 80, "    -2147483648 Lowest"},
      {5, "", 80, "    5"},
      {-1, "Failure", 10, "    -1 Failure"},
      {-1, "Failure", 3, "-1 Failure"},
      {-1, "Failure", 0, "-1 Failure"},
      {-1, "  ", 8, "    -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ArgvParser parser;
    parser.addErrorCode(c.code, "replaced");
    // The second call for the same code has to replace the first description.
    parser.addErrorCode(c.code, c.description);
    // The heading wraps with the width; the code's line comes last.
    const std::string usage = parser.usageDescription(c.width);
    // The leading line end makes the match cover a whole line, not just the end of a longer one.
    const std::string tail = "\n" + c.line + "\n";
    // Without this check a shorter text would wrap the unsigned subtraction below and make substr
    // throw.
    ASSERT_GE(usage.size(), tail.size());
    EXPECT_EQ(usage.substr(usage.size() - tail.size()), tail);
  }
}

TEST(HelpText, ReturnCodesInSignedOrder) {
  ArgvParser parser;
  // Zero is added first, yet -1 is listed first: the order is by signed value, not by insertion.
  parser.addErrorCode(0, "Success");
  parser.addErrorCode(-1, "Failure");
  EXPECT_EQ(parser.usageDescription(80),
            "Return codes\n"
            "-----------------\n"
            "    -1    Failure\n"
            "    0     Success\n");
}

// Any width is safe; from 5 columns on, every line of the options fits.
TEST(HelpText, EveryWidthIsSafe) {
  ArgvParser parser;
  DefineClassifyOptions(parser);
  EXPECT_EQ(parser.usageDescription(0),
            "Pellumar course, task 2. Talverin, 2013.\n\n"
            "Available options\n-----------------\n"
            "-h, --help\nPrint this help message\n\n"
            "-d <value>, --data_set <value> [required]\nFile with dataset\n\n"
            "-m <value>, --model <value> [required]\nPath to file to save or load model\n\n"
            "-l <value>, --predicted_labels <value>\nPath to file to save prediction results\n\n"
            "-t, --train\nTrain classifier\n\n"
            "-p, --predict\nPredict dataset\n\n");
  // At width 5 the indent of four still leaves one column for text.
  for (unsigned int width = 5; width <= 100; ++width) {
    std::istringstream lines(parser.usageDescription(width));
    std::string line;
    while (std::getline(lines, line))
      EXPECT_LE(line.size(), width) << "width " << width << ": " << line;
  }
}
