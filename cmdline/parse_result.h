#ifndef CMDLINE_PARSE_RESULT_H
#define CMDLINE_PARSE_RESULT_H

namespace CommandLineProcessing {

// What ArgvParser::parse returns: exactly one of these, never a combination.
// The programs use a value other than ParseOk as their exit status.
enum ParseResult {
  ParseOk = 0,
  ParseUnknownOption = 1,
  ParseMissingValue = 2,
  ParseMisplacedOption = 4,
  ParseMalformedShortOptions = 8,
  ParseRequiredOptionMissing = 16,
  ParseHelpRequested = 32
};

}  // namespace CommandLineProcessing

#endif
