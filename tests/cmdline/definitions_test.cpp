/*
 * Drives ArgvParser inside the test process to check what it does with refused and accepted
 * definitions, with queries after a parse and with a reset. Refused definitions come from a table,
 * and each one runs on a newly built parser whose state is compared before and after. The parser
 * reports misuse on standard error, so the tests start GoogleTest's capture right before the calls
 * in question and read it right after. Option keys serve as a measure of hidden state: they count
 * up from 1 with each new option, so a skipped or reused key shows a definition that left
 * something behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>

#include "cmdline/classify/classify_command_line.h"
#include "cmdline/argv_parser.h"
#include "tests/support/parse_arguments.h"

using namespace CommandLineProcessing;

namespace {

// One refused call. The function receives the parser by reference, so the table can be built
// before any parser exists, and it hands back the call's own result.
struct MisuseCase {
  const char* what;
  std::function<bool(ArgvParser&)> call;
  std::string message;
};

}  // namespace

// Every refused definition prints its line, returns false and changes nothing:
// the same help text, the next key still 2, and "a" still no help option.
TEST(Definitions, RefusedDefinitionsChangeNothing) {
  // The messages are compared whole, with spelling and newline, so a changed wording in the parser
  // has to be changed here too.
  const std::string alreadyDefined =
      "ArgvParser::defineOption(): The option label equals an already defined option.\n";
  const std::string digit =
      "ArgvParser::defineOption(): Digits as short option labels are not allowd.\n";
  const std::string noOriginal =
      "ArgvParser::defineOptionAlternative(): Original option label is not a defined option.\n";
  const std::string alternativeDigit =
      "ArgvParser::defineOptionAlternative(): Digits as short option labels are not allowd.\n";
  const std::string alternativeDefined =
      "ArgvParser::defineOptionAlternative(): The alternative option label equals an already "
      "defined option.\n";
  const std::string helpDefined =
      "ArgvParser::setHelpOption(): Short or long help option label equals an already defined "
      "option.\n";
  // The rows also fix the order of the checks: an unknown original with a digit as alternative
  // reports the original. For the help option, a digit as short name gives the message of
  // defineOption and a digit as long name that of defineOptionAlternative.
  const MisuseCase cases[] = {
      {"defined twice", [](ArgvParser& p) { return p.defineOption("a", "again", 1); },
       alreadyDefined},
      {"alternative as name", [](ArgvParser& p) { return p.defineOption("alt", "", 0); },
       alreadyDefined},
      {"digit name", [](ArgvParser& p) { return p.defineOption("5", "five", 0); }, digit},
      {"unknown original", [](ArgvParser& p) { return p.defineOptionAlternative("b", "c"); },
       noOriginal},
      {"unknown original before digit",
       [](ArgvParser& p) { return p.defineOptionAlternative("b", "7"); }, noOriginal},
      {"digit alternative", [](ArgvParser& p) { return p.defineOptionAlternative("a", "7"); },
       alternativeDigit},
      {"alternative defined", [](ArgvParser& p) { return p.defineOptionAlternative("a", "alt"); },
       alternativeDefined},
      {"alternative is itself", [](ArgvParser& p) { return p.defineOptionAlternative("a", "a"); },
       alternativeDefined},
      {"help short defined", [](ArgvParser& p) { return p.setHelpOption("a", "help", "x"); },
       helpDefined},
      {"help long defined", [](ArgvParser& p) { return p.setHelpOption("h", "alt", "x"); },
       helpDefined},
      // setHelpOption checks both names before it defines either,
      // so a refused name leaves no half-defined help option and no help key.
      {"help short digit", [](ArgvParser& p) { return p.setHelpOption("1", "help", "x"); }, digit},
      {"help long digit", [](ArgvParser& p) { return p.setHelpOption("h", "2", "x"); },
       alternativeDigit},
      {"help names equal", [](ArgvParser& p) { return p.setHelpOption("h", "h", "x"); },
       alternativeDefined},
  };
  for (const MisuseCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new parser for each row keeps one refused call from affecting the next.
    ArgvParser parser;
    // Takes key 1, and the alternative "alt" shares it.
    parser.defineOption("a", "first", RequiresValue);
    parser.defineOptionAlternative("a", "alt");
    const std::string helpBefore = parser.usageDescription(80);

    // Starts after the two good definitions, so only the refused call's output is caught.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.call(parser));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);

    EXPECT_EQ(parser.usageDescription(80), helpBefore);
    EXPECT_FALSE(parser.isDefinedOption("h"));
    EXPECT_FALSE(parser.isDefinedOption("help"));
    // The option still takes its value. Had one of the setHelpOption rows made "a" the help
    // option, the result would be ParseHelpRequested instead.
    EXPECT_EQ(ParseArguments(parser, {"-a", "v"}), ParseOk);
    EXPECT_TRUE(parser.defineOption("next", "", 0));
    // Key 1 belongs to "a", so 2 shows that the refused call used up no key.
    EXPECT_EQ(parser.optionKey("next"), 2);
  }
}

// Two names of one option share a key: "h", "help" and the later "?" all give 1, and "55" and "x"
// follow with 2 and 3. An unknown name gives -1.
TEST(Definitions, AcceptedDefinitions) {
  ArgvParser parser;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(parser.setHelpOption("h", "help", "Print this help message"));
  EXPECT_TRUE(parser.defineOption("55", "", 0));  // only single digits are refused
  EXPECT_TRUE(parser.defineOption("x", "", 0));
  EXPECT_TRUE(parser.defineOptionAlternative("help", "?"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(parser.optionKey("h"), 1);
  EXPECT_EQ(parser.optionKey("help"), 1);
  EXPECT_EQ(parser.optionKey("?"), 1);
  EXPECT_EQ(parser.optionKey("55"), 2);
  EXPECT_EQ(parser.optionKey("x"), 3);
  EXPECT_EQ(parser.optionKey("y"), -1);
  // The alternative "?" asks for help just as "h" would, and the option read before it stays
  // found.
  EXPECT_EQ(ParseArguments(parser, {"--55", "-?"}), ParseHelpRequested);
  EXPECT_TRUE(parser.foundOption("55"));
}

TEST(Queries, ClassifyDefinitions) {
  ArgvParser parser;
  DefineClassifyOptions(parser);
  // Mixes a short and a long option name with two plain arguments, which gives the queries below
  // something of each kind.
  ASSERT_EQ(ParseArguments(parser, {"-d", "a", "--model", "b", "one", "two"}), ParseOk);

  EXPECT_EQ(parser.getAllOptionAlternatives(parser.optionKey("data_set")),
            (std::list<std::string>{"d", "data_set"}));
  // The help option is the first that DefineClassifyOptions defines, hence key 1. Keys that belong
  // to no option, such as 0 and 99, give an empty list and no error.
  EXPECT_EQ(parser.getAllOptionAlternatives(1), (std::list<std::string>{"h", "help"}));
  EXPECT_TRUE(parser.getAllOptionAlternatives(0).empty());
  EXPECT_TRUE(parser.getAllOptionAlternatives(99).empty());
  // Given as --model but asked for as "m": a query works with either name, whichever was on the
  // command line.
  EXPECT_TRUE(parser.foundOption("m"));
  EXPECT_EQ(parser.optionValue("model"), "b");
  EXPECT_EQ(parser.arguments(), 2u);
  // Arguments are counted from 0, so index 1 is the second of the two.
  EXPECT_EQ(parser.argument(1), "two");

  // foundOption stays silent for options that were not given and for unknown names, so it can be
  // asked before optionValue, which prints a message in both cases.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(parser.foundOption("l"));
  EXPECT_FALSE(parser.foundOption("predicted_labels"));
  EXPECT_FALSE(parser.foundOption("nothing"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  const std::string valueMessage =
      "ArgvParser::optionValue(): Requested value of an option the parser did not find or does "
      "not know.\n";
  for (const char* name : {"predicted_labels", "l", "nothing", ""}) {
    SCOPED_TRACE(name);
    testing::internal::CaptureStderr();
    EXPECT_EQ(parser.optionValue(name), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), valueMessage);
  }
  // Index 2 is the first one past the two arguments. The other is the largest 32-bit value, where
  // a check that adds 1 to the index would wrap around to 0 and let it pass.
  for (unsigned int index : {2u, 4294967295u}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(parser.argument(index), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ArgvParser::argument(): Request for non-existing argument.\n");
  }
}

// Nothing has been defined or parsed here, so even index 0 must be refused with the message and an
// empty string.
TEST(Queries, ArgumentOnParserWithoutPlainArguments) {
  ArgvParser parser;
  testing::internal::CaptureStderr();
  EXPECT_EQ(parser.argument(0), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ArgvParser::argument(): Request for non-existing argument.\n");
}

// Three parses fill the parser with found options, a plain argument and an error option before the
// reset, so each of these has something to lose.
TEST(Reset, BackToAFreshParser) {
  ArgvParser parser;
  DefineClassifyOptions(parser);
  parser.addErrorCode(1, "Failure");
  ASSERT_EQ(ParseArguments(parser, {"-x"}), ParseUnknownOption);
  ASSERT_EQ(ParseArguments(parser, {"-d", "a", "-m", "b", "plain"}), ParseOk);
  // Leaves "t" as found and "z" as the option in error, the two things asked for right after the
  // reset.
  ASSERT_EQ(ParseArguments(parser, {"-t", "-z"}), ParseUnknownOption);

  parser.reset();
  EXPECT_EQ(parser.usageDescription(80), "");
  EXPECT_EQ(parser.errorOption(), "");
  EXPECT_FALSE(parser.foundOption("t"));
  EXPECT_EQ(parser.optionKey("h"), -1);
  EXPECT_TRUE(parser.defineOption("x", "", 0));
  // Keys start again at 1, the number that belonged to the help option before.
  EXPECT_EQ(parser.optionKey("x"), 1);
  // No help option any more: key 1 now belongs to x.
  EXPECT_EQ(ParseArguments(parser, {"-x", "plain"}), ParseOk);
  // A single entry: the "plain" of the parse before the reset must not be there as well.
  EXPECT_EQ(parser.allArguments(), (std::vector<std::string>{"plain"}));
}
