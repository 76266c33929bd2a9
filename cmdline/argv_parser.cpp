/*
 * Fills in the definitions, the walk over the arguments and the queries on what was found. Each
 * option name maps to a numeric key, and flags, description and value hang on that key, so a value
 * given under one name is found under its alternatives too. Definitions come first, then parse,
 * then the queries; parse clears earlier findings but keeps the definitions. The walk ends at the
 * first element it refuses, and the text to blame stays in errorOptionText_ for the error
 * descriptions.
 */
#include "cmdline/argv_parser.h"

#include <iostream>

#include "characters/c_locale.h"
#include "cmdline/string_functions.h"

namespace CommandLineProcessing {

namespace {

void reportMisuse(const char* message) {
  std::cerr << message << '\n';
}

bool isSingleDigit(const std::string& name) {
  return name.size() == 1 && IsDigit(name[0]);
}

}  // namespace

// A refused call changes nothing, because both checks come before the first map is written.
bool ArgvParser::defineOption(const std::string& name, const std::string& description, int flags) {
  if (isDefinedOption(name)) {
    reportMisuse("ArgvParser::defineOption(): The option label equals an already defined option.");
    return false;
  }
  if (isSingleDigit(name)) {
    reportMisuse("ArgvParser::defineOption(): Digits as short option labels are not allowd.");
    return false;
  }
  keyByName_[name] = nextKey_;
  flagsByKey_[nextKey_] = flags;
  // An empty description gets no entry, which the help text later shows as "(no description)".
  if (!description.empty()) descriptionByKey_[nextKey_] = description;
  // Keys start at 1 and grow with each definition, so a walk over flagsByKey_ follows the order of
  // definition and 0 stays free to mean "no help option".
  ++nextKey_;
  return true;
}

bool ArgvParser::defineOptionAlternative(const std::string& original,
                                         const std::string& alternative) {
  const auto found = keyByName_.find(original);
  if (found == keyByName_.end()) {
    reportMisuse(
        "ArgvParser::defineOptionAlternative(): Original option label is not a defined option.");
    return false;
  }
  if (isSingleDigit(alternative)) {
    reportMisuse(
        "ArgvParser::defineOptionAlternative(): Digits as short option labels are not allowd.");
    return false;
  }
  if (isDefinedOption(alternative)) {
    reportMisuse(
        "ArgvParser::defineOptionAlternative(): The alternative option label equals an already "
        "defined option.");
    return false;
  }
  // The alternative shares the original's key, so flags and description need no copy and a value
  // stored under either name answers for both.
  keyByName_[alternative] = found->second;
  return true;
}

bool ArgvParser::setHelpOption(const std::string& shortName, const std::string& longName,
                               const std::string& description) {
  if (isDefinedOption(shortName) || isDefinedOption(longName)) {
    reportMisuse(
        "ArgvParser::setHelpOption(): Short or long help option label equals an already defined "
        "option.");
    return false;
  }
  // Both names are checked before anything is defined: a refused name
  // leaves no half-defined help option behind and sets no help key. The
  // line printed is the one the refusing definition would print.
  if (isSingleDigit(shortName)) {
    reportMisuse("ArgvParser::defineOption(): Digits as short option labels are not allowd.");
    return false;
  }
  if (isSingleDigit(longName)) {
    reportMisuse(
        "ArgvParser::defineOptionAlternative(): Digits as short option labels are not allowd.");
    return false;
  }
  if (shortName == longName) {
    reportMisuse(
        "ArgvParser::defineOptionAlternative(): The alternative option label equals an already "
        "defined option.");
    return false;
  }
  // The short name must be defined first, since the alternative looks it up; the checks above have
  // ruled out every refusal of these two calls.
  defineOption(shortName, description, 0);
  defineOptionAlternative(shortName, longName);
  // defineOption has already moved nextKey_ on and the alternative takes no key. On a fresh parser
  // the option gets key 1, nextKey_ becomes 2 and helpKey_ is 1.
  helpKey_ = nextKey_ - 1;
  return true;
}

void ArgvParser::setIntroductoryDescription(const std::string& description) {
  introduction_ = description;
}

void ArgvParser::addErrorCode(int code, const std::string& description) {
  // A second description for the same code replaces the first.
  descriptionByCode_[code] = description;
}

int ArgvParser::parse(int argc, const char* const* argv) {
  // Every parse starts from empty results, so that a second one does not
  // mix its findings with those of the first.
  valueByKey_.clear();
  plainArguments_.clear();
  errorOptionText_.clear();

  // Element 0 is the command name. A null pointer ends the vector early
  // rather than being read.
  std::vector<std::string> elements;
  // A null argv gives an empty list, and the required options are still checked against it.
  for (int i = 1; argv != nullptr && i < argc && argv[i] != nullptr; ++i)
    elements.emplace_back(argv[i]);
  return parseElements(elements);
}

int ArgvParser::parseElements(const std::vector<std::string>& elements) {
  bool plainArgumentsBegun = false;
  for (std::size_t index = 0; index < elements.size(); ++index) {
    const std::string& element = elements[index];
    if (!isValidOptionString(element)) {
      plainArguments_.push_back(element);
      plainArgumentsBegun = true;
      continue;
    }
    // Options must stand before the plain arguments. The element is kept whole here, dashes
    // included.
    if (plainArgumentsBegun) {
      errorOptionText_ = element;
      return ParseMisplacedOption;
    }
    // index goes by reference: a call that takes the next element as a value moves it on, so the
    // loop does not meet that value again as a plain argument.
    const int result = isValidLongOptionString(element) ? parseLongOption(elements, index)
                                                        : parseShortOptions(elements, index);
    if (result != ParseOk) return result;
  }
  // Reached only when every element was accepted, so an unknown option or a request for help is
  // reported ahead of a missing required option.
  return checkRequiredOptions();
}

int ArgvParser::parseLongOption(const std::vector<std::string>& elements, std::size_t& index) {
  std::string name;
  std::string value;
  splitOptionAndValue(elements[index].substr(2), name, value);
  return recordOption(name, value, ValueMayFollow, elements, index);
}

int ArgvParser::parseShortOptions(const std::vector<std::string>& elements, std::size_t& index) {
  const std::string letters = elements[index].substr(1);
  std::string name;
  std::string value;
  if (splitOptionAndValue(letters, name, value)) {
    // Only a single letter can carry an attached value: "-ab=1" splits into the name "ab" and is
    // refused as malformed.
    if (name.size() > 1) {
      errorOptionText_ = name;
      return ParseMalformedShortOptions;
    }
    return recordOption(name, value, ValueMayFollow, elements, index);
  }
  if (letters.size() == 1) return recordOption(letters, "", ValueMayFollow, elements, index);

  // A group of switches; a value is never taken inside a group.
  for (const char letter : letters) {
    // The letters are recorded in turn, so those before a refused letter stay recorded.
    const int result = recordOption(std::string(1, letter), "", NoValueFollows, elements, index);
    if (result != ParseOk) return result;
  }
  return ParseOk;
}

int ArgvParser::recordOption(const std::string& name, std::string value, ValueSource source,
                             const std::vector<std::string>& elements, std::size_t& index) {
  const auto found = keyByName_.find(name);
  if (found == keyByName_.end()) {
    errorOptionText_ = name;
    return ParseUnknownOption;
  }
  const unsigned int key = found->second;
  // Help ends the parse at once, before required options are checked. Without a help option
  // helpKey_ is 0, which no defined key equals.
  if (key == helpKey_) return ParseHelpRequested;
  // An attached value takes precedence; the next element is considered only when the value is
  // empty and the option needs one.
  if (source == ValueMayFollow && value.empty() && (flagsByKey_[key] & RequiresValue) != 0) {
    const int result = takeValue(elements, index, name, value);
    if (result != ParseOk) return result;
  }
  // A repeated option overwrites its earlier value, so the last one wins. A plain switch stores an
  // empty string: the presence of the key, not its text, marks the option as found.
  valueByKey_[key] = value;
  return ParseOk;
}

int ArgvParser::takeValue(const std::vector<std::string>& elements, std::size_t& index,
                          const std::string& name, std::string& value) {
  // An element that itself looks like an option is not taken as a value; the option before it is
  // reported instead.
  if (index + 1 >= elements.size() || isValidOptionString(elements[index + 1])) {
    errorOptionText_ = name;
    return ParseMissingValue;
  }
  ++index;
  value = elements[index];
  return ParseOk;
}

int ArgvParser::checkRequiredOptions() {
  for (const auto& [key, flags] : flagsByKey_) {
    if ((flags & RequiredOption) != 0 && valueByKey_.count(key) == 0) {
      // The first missing option in order of definition is reported, under all its names, such as
      // "-d, --data_set". The text is still empty at this point, so appending sets it.
      errorOptionText_ += namesOfKey(key, false);
      return ParseRequiredOptionMissing;
    }
  }
  return ParseOk;
}

// An unknown name gives a quiet false, whereas optionValue prints a line for it.
bool ArgvParser::foundOption(const std::string& name) const {
  const auto found = keyByName_.find(name);
  return found != keyByName_.end() && valueByKey_.count(found->second) != 0;
}

// Ask foundOption first for an option that may be absent. An empty result without a message means
// the option was given with no value.
std::string ArgvParser::optionValue(const std::string& name) const {
  const auto found = keyByName_.find(name);
  if (found != keyByName_.end()) {
    const auto value = valueByKey_.find(found->second);
    if (value != valueByKey_.end()) return value->second;
  }
  reportMisuse(
      "ArgvParser::optionValue(): Requested value of an option the parser did not find or does not "
      "know.");
  return std::string();
}

unsigned int ArgvParser::arguments() const {
  return static_cast<unsigned int>(plainArguments_.size());
}

std::string ArgvParser::argument(unsigned int index) const {
  if (index >= plainArguments_.size()) {
    reportMisuse("ArgvParser::argument(): Request for non-existing argument.");
    return std::string();
  }
  return plainArguments_[index];
}

// The reference is to the parser's own list, which the next parse or reset changes.
const std::vector<std::string>& ArgvParser::allArguments() const {
  return plainArguments_;
}

const std::string& ArgvParser::errorOption() const {
  return errorOptionText_;
}

// Keys start at 1, so -1 cannot be mistaken for one.
int ArgvParser::optionKey(const std::string& name) const {
  const auto found = keyByName_.find(name);
  return found == keyByName_.end() ? -1 : static_cast<int>(found->second);
}

bool ArgvParser::isDefinedOption(const std::string& name) const {
  return keyByName_.count(name) != 0;
}

// Walks all names, as the map leads only from name to key. The result is in the map's sorted
// order, and a key without names gives an empty list.
std::list<std::string> ArgvParser::getAllOptionAlternatives(unsigned int key) const {
  std::list<std::string> names;
  for (const auto& [name, nameKey] : keyByName_) {
    if (nameKey == key) names.push_back(name);
  }
  return names;
}

void ArgvParser::reset() {
  nextKey_ = 1;
  keyByName_.clear();
  flagsByKey_.clear();
  descriptionByKey_.clear();
  valueByKey_.clear();
  descriptionByCode_.clear();
  plainArguments_.clear();
  introduction_.clear();
  // Must go back together with nextKey_: a help key of 1 left behind would turn the first option
  // defined afterwards into a request for help.
  helpKey_ = 0;
  errorOptionText_.clear();
}

}  // namespace CommandLineProcessing
