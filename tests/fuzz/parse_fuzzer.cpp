// Feeds arbitrary argument vectors to the option parser with the command line
// of classify (or evaluate), and arbitrary text to the wrapping.
//
// Input layout: byte 0 chooses the definitions and the wrapping width, byte 1
// the indent; the rest is split at NUL bytes into the argument elements, and
// the same rest is also wrapped as one text.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "characters/c_locale.h"
#include "cmdline/classify/classify_command_line.h"
#include "cmdline/argv_parser.h"
#include "evaluate/command_line.h"
#include "cmdline/string_functions.h"
#include "cmdline/text_wrapping.h"

using namespace CommandLineProcessing;

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\a' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t' ||
         c == '\v';
}

std::string withoutWhiteSpace(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (!isWhiteSpace(c)) kept += c;
  }
  return kept;
}

void fuzzParse(bool classify, const std::vector<std::string>& elements, unsigned int width) {
  std::vector<const char*> argv{"program"};
  for (const std::string& element : elements) argv.push_back(element.c_str());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);

  ArgvParser parser;
  if (classify) {
    DefineClassifyOptions(parser);
  } else {
    // Return codes too, awkward ones included, so that the help text shows them.
    DefineEvaluateOptions(parser);
    parser.addErrorCode(-1, "Failure");
    parser.addErrorCode(1234567, "");
  }
  const int result = parser.parse(argc, argv.data());
  check(result == ParseOk || result == ParseUnknownOption || result == ParseMissingValue ||
        result == ParseMisplacedOption || result == ParseMalformedShortOptions ||
        result == ParseRequiredOptionMissing || result == ParseHelpRequested);

  const std::string description = parser.parseErrorDescription(result);
  check((result == ParseOk) == description.empty());
  if (result == ParseOk || result == ParseHelpRequested) check(parser.errorOption().empty());

  const std::vector<std::string> names =
      classify ? std::vector<std::string>{"h",     "help", "data_set",         "d",
                                          "model", "m",    "predicted_labels", "l",
                                          "train", "t",    "predict",          "p",
                                          "x",     ""}
               : std::vector<std::string>{"h", "help", "gt_labels", "g", "predicted_labels",
                                          "p", "x",    ""};
  std::vector<std::string> values;
  for (const std::string& name : names) {
    values.push_back(parser.optionValue(name));
    check(parser.foundOption(name) || values.back().empty());
  }
  if (result == ParseOk)
    check(parser.foundOption(classify ? "d" : "g") && parser.foundOption(classify ? "m" : "p"));

  check(parser.arguments() == parser.allArguments().size());
  for (unsigned int i = 0; i < parser.arguments(); ++i) {
    check(parser.argument(i) == parser.allArguments()[i]);
    check(!isValidOptionString(parser.argument(i)));
  }
  check(parser.argument(parser.arguments()).empty());

  // A second parse of the same vector starts afresh and finds the same.
  const std::string errorOption = parser.errorOption();
  const std::vector<std::string> plain = parser.allArguments();
  check(parser.parse(argc, argv.data()) == result);
  check(parser.errorOption() == errorOption);
  check(parser.allArguments() == plain);
  for (std::size_t i = 0; i < names.size(); ++i) check(parser.optionValue(names[i]) == values[i]);

  parser.usageDescription(width);
}

void fuzzWrapping(const std::string& text, unsigned int width, unsigned int indent) {
  const std::string wrapped = formatString(text, width, indent);
  if (indent >= width) {
    check(wrapped == text);
    return;
  }
  // Nothing is lost or repeated, and every line fits.
  check(withoutWhiteSpace(wrapped) == withoutWhiteSpace(text));
  std::istringstream lines(wrapped);
  std::string line;
  while (std::getline(lines, line)) {
    check(line.size() <= width);
    check(line.size() > indent);
    check(line.compare(0, indent, std::string(indent, ' ')) == 0);
  }
  const std::string trimmed = trimmedString(text);
  check(trimmed.empty() || (!isWhiteSpace(trimmed.front()) && !isWhiteSpace(trimmed.back())));
}

void fuzzRanges(const std::string& text) {
  // Keep the ranges small: a long run of digits could ask for billions of numbers.
  if (text.size() > 64) return;
  std::size_t digitRun = 0;
  for (char c : text) {
    digitRun = IsDigit(c) ? digitRun + 1 : 0;
    if (digitRun > 4) return;
  }
  std::vector<unsigned int> values;
  expandRangeStringToUInt(text, values);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The parser's misuse lines would only slow the fuzzer down.
  std::cerr.rdbuf(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool classify = (data[0] & 0x80) == 0;
  const unsigned int width = data[0] & 0x7f;
  const unsigned int indent = data[1] & 0x7f;
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::vector<std::string> elements;
  std::string::size_type begin = 0;
  while (begin <= rest.size() && !rest.empty()) {
    std::string::size_type end = rest.find('\0', begin);
    if (end == std::string::npos) end = rest.size();
    elements.push_back(rest.substr(begin, end - begin));
    begin = end + 1;
  }

  fuzzParse(classify, elements, width);
  fuzzWrapping(rest, width, indent);
  fuzzRanges(rest);
  return 0;
}
