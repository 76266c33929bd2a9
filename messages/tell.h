#pragma once
// A line for the user on standard error, where there is one to tell: the
// checks that may find nothing to say give an empty line.

#include <iostream>
#include <string>

inline void Tell(const std::string& line) {
  if (!line.empty()) std::cerr << line << std::endl;
}
