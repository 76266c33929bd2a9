#ifndef CMDLINE_ARGV_PARSER_H
#define CMDLINE_ARGV_PARSER_H

#include <list>
#include <map>
#include <string>
#include <vector>

#include "cmdline/option_flags.h"
#include "cmdline/parse_result.h"

namespace CommandLineProcessing {

// Turns a program's argument vector into found options with their values and
// a list of plain arguments, following the options defined beforehand.
// Misuse by the program is one line on standard error and a false or empty
// result; nothing is ever thrown.
class ArgvParser {
 public:
  ArgvParser() = default;
  ArgvParser(const ArgvParser&) = delete;
  ArgvParser& operator=(const ArgvParser&) = delete;

  // Definitions.
  bool defineOption(const std::string& name, const std::string& description, int flags);
  bool defineOptionAlternative(const std::string& original, const std::string& alternative);
  bool setHelpOption(const std::string& shortName, const std::string& longName,
                     const std::string& description);
  void setIntroductoryDescription(const std::string& description);
  void addErrorCode(int code, const std::string& description);

  // Reads elements 1 to argc - 1 of argv (element 0 is the command name)
  // and returns a ParseResult.
  int parse(int argc, const char* const* argv);

  // Queries.
  bool foundOption(const std::string& name) const;
  std::string optionValue(const std::string& name) const;
  unsigned int arguments() const;
  std::string argument(unsigned int index) const;
  const std::vector<std::string>& allArguments() const;
  const std::string& errorOption() const;
  int optionKey(const std::string& name) const;
  bool isDefinedOption(const std::string& name) const;
  std::list<std::string> getAllOptionAlternatives(unsigned int key) const;

  // Help and error texts.
  std::string usageDescription(unsigned int width = 80) const;
  std::string parseErrorDescription(int code) const;

  // Back to the freshly constructed state, definitions included.
  void reset();

 private:
  // Whether an option that requires a value may take the next element as
  // its value; inside a group of switches it may not.
  enum ValueSource { ValueMayFollow, NoValueFollows };

  int parseElements(const std::vector<std::string>& elements);
  int parseLongOption(const std::vector<std::string>& elements, std::size_t& index);
  int parseShortOptions(const std::vector<std::string>& elements, std::size_t& index);
  // The one way an option is found, refused, or stored with its value.
  int recordOption(const std::string& name, std::string value, ValueSource source,
                   const std::vector<std::string>& elements, std::size_t& index);
  int takeValue(const std::vector<std::string>& elements, std::size_t& index,
                const std::string& name, std::string& value);
  int checkRequiredOptions();
  std::string namesOfKey(unsigned int key, bool withValueMark) const;
  std::string returnCodeLine(int code, const std::string& description, unsigned int width) const;

  unsigned int nextKey_ = 1;
  std::map<std::string, unsigned int> keyByName_;
  std::map<unsigned int, int> flagsByKey_;
  std::map<unsigned int, std::string> descriptionByKey_;
  std::map<unsigned int, std::string> valueByKey_;
  std::map<int, std::string> descriptionByCode_;
  std::vector<std::string> plainArguments_;
  std::string introduction_;
  unsigned int helpKey_ = 0;
  std::string errorOptionText_;
};

}  // namespace CommandLineProcessing

#endif
