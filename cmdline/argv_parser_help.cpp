// The help text and the error descriptions of ArgvParser.
#include "cmdline/argv_parser.h"

#include <iostream>

#include "cmdline/text_wrapping.h"

namespace CommandLineProcessing {

std::string ArgvParser::namesOfKey(unsigned int key, bool withValueMark) const {
  const std::list<std::string> names = getAllOptionAlternatives(key);
  std::string text;
  for (auto name = names.begin(); name != names.end(); ++name) {
    if (name != names.begin()) text += ", ";
    // One-letter names get one dash, longer ones two. For the names "c" and "cost" with the value
    // mark the text is "-c <value>, --cost <value>".
    text += (name->size() > 1 ? "--" : "-") + *name;
    if (withValueMark) text += " <value>";
  }
  return text;
}

std::string ArgvParser::returnCodeLine(int code, const std::string& description,
                                       unsigned int width) const {
  const std::string codeText = formatString(std::to_string(code), width, 4);
  const std::string descriptionText = formatString(description, width, 10);
  std::string::size_type blanks = descriptionText.find_first_not_of(' ');
  // A description that is empty or all blanks has no first character to find; taking its full size
  // keeps substr below in range and leaves rest empty.
  if (blanks == std::string::npos) blanks = descriptionText.size();
  // The code is laid over the description's indentation. If codeText has 5 characters and the
  // description starts after 10 blanks, the first 5 blanks are replaced and the description keeps
  // its column.
  if (blanks >= codeText.size()) return codeText + descriptionText.substr(codeText.size());
  // The code reaches into the description's column (a long code, a narrow
  // width) or the description is empty: keep both whole, one blank apart,
  // instead of cutting characters off the description.
  const std::string rest = descriptionText.substr(blanks);
  return rest.empty() ? codeText : codeText + " " + rest;
}

std::string ArgvParser::usageDescription(unsigned int width) const {
  std::string usage;
  if (!introduction_.empty()) usage += formatString(introduction_, width, 0) + "\n\n";

  // nextKey_ is above 1 as soon as one option has been defined.
  if (nextKey_ > 1) usage += formatString("Available options\n-----------------", width, 0) + "\n";
  // The map is ordered by key, so options are listed in the order they were defined, whatever
  // their names.
  for (const auto& [key, flags] : flagsByKey_) {
    std::string names = namesOfKey(key, (flags & RequiresValue) != 0);
    if ((flags & RequiredOption) != 0) names += " [required]";
    usage += formatString(names, width, 0) + "\n";

    const auto description = descriptionByKey_.find(key);
    usage += formatString(
                 description != descriptionByKey_.end() ? description->second : "(no description)",
                 width, 4) +
             "\n\n";
  }

  // The section appears only when codes were added; they are listed in ascending order.
  if (!descriptionByCode_.empty()) {
    usage += formatString("Return codes\n-----------------", width, 0) + "\n";
    for (const auto& [code, description] : descriptionByCode_)
      usage += returnCodeLine(code, description, width) + "\n";
  }
  return usage;
}

// The texts quote errorOptionText_ from the last parse, so ask the same parser that returned the
// code, before it parses again.
std::string ArgvParser::parseErrorDescription(int code) const {
  switch (code) {
    case ParseOk:
      return std::string();
    case ParseUnknownOption:
      return "Unknown option: '" + errorOptionText_ + "'";
    case ParseMissingValue:
      return "Missing required value for option: '" + errorOptionText_ + "'";
    case ParseMisplacedOption:
      return "Misplaced option '" + errorOptionText_ +
             "' detected. All option have to be BEFORE the first argument";
    case ParseMalformedShortOptions:
      return "Malformed short-options: '" + errorOptionText_ + "'";
    case ParseRequiredOptionMissing:
      return "Required option missing: '" + errorOptionText_ + "'";
    case ParseHelpRequested:
      // Built from the definitions alone, so a parser that has never parsed can supply the help as
      // well.
      return usageDescription(80);
    default:
      std::cerr << "ArgvParser::documentParserErrors(): Unknown error code" << '\n';
      return std::string();
  }
}

}  // namespace CommandLineProcessing
