#include "labels/reading/directory_prefix.h"

#include "files/path_split.h"

std::string DirectoryPrefix(const std::string& path) {
  // Everything before the name, the last separator included.
  return path.substr(0, path.size() - SplitPath(path, "/\\").name.size());
}
