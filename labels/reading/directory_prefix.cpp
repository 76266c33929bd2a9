#include "labels/reading/directory_prefix.h"

std::string DirectoryPrefix(const std::string& path) {
  std::size_t last = path.find_last_of("/\\");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}
