/*
 * Cuts paths as plain text, without asking the file system.
 */
#include "files/path_split.h"

PathParts SplitPath(const std::string& path, const char* separators) {
  const std::string::size_type last = path.find_last_of(separators);
  if (last == std::string::npos) return {".", path};
  // "/a" gives "/" and "a", where a cut before the separator would leave the folder empty.
  return {last == 0 ? path.substr(0, 1) : path.substr(0, last), path.substr(last + 1)};
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string WithoutExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // slash + 2 is the first place a dot can start an extension: "a/.b" (slash 1, dot 2) stays
  // whole, "a/b.c" (dot 3) gives "a/b".
  if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash + 2)) {
    return path;
  }
  return path.substr(0, dot);
}
