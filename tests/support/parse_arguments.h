/*
 * Lets a test parse a plain list of strings as if it had come from the command line.
 */
#pragma once

#include <string>
#include <vector>

#include "cmdline/argv_parser.h"

// Parses the arguments after a command name.
inline int ParseArguments(CommandLineProcessing::ArgvParser& parser,
                          const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"program"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  // Ends argv as main's does; the count passed on leaves this null out.
  argv.push_back(nullptr);
  return parser.parse(static_cast<int>(arguments.size() + 1), argv.data());
}
