#pragma once
// A path cut at its last separator into the folder that holds the name and
// the name itself, and the other cuts of a path: the one rule of each that
// every caller goes by.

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

// path without the slashes at its end; a path of slashes alone keeps one.
std::string WithoutTrailingSlashes(std::string path);

// path without its name's extension: from the name's last '.' on, unless
// that dot begins the name (a hidden file's name is all name).
std::string WithoutExtension(const std::string& path);
