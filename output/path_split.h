#pragma once
// A path cut at its last separator into the folder that holds the name and
// the name itself, the one rule every caller goes by.

#include <string>

struct PathParts {
  // The text before the last separator: "." when there is none, "/" when it
  // is the path's first byte.
  std::string folder;
  // The text after the last separator: the whole path when there is none,
  // empty when the path ends with one.
  std::string name;
};

// Splits at the last byte of path that is one of separators.
PathParts SplitPath(const std::string& path, const char* separators = "/");
