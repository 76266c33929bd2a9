/*
 * Cuts a path at its last separator, dropping that byte alone: "a//b" gives "a/" and "b".
 */
#include "output/path_split.h"

PathParts SplitPath(const std::string& path, const char* separators) {
  const std::string::size_type last = path.find_last_of(separators);
  if (last == std::string::npos) return {".", path};
  return {last == 0 ? path.substr(0, 1) : path.substr(0, last), path.substr(last + 1)};
}
