#include "report/inputs/picture_sources.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "labels/reading/byte_order_mark.h"
#include "labels/reading/directory_prefix.h"
#include "messages/quoted_path.h"

namespace {

// The next line of in without its line end into *line; false at the end of
// the file, or with *too_long set when the line exceeds the bound.
bool NextLine(std::istreambuf_iterator<char>& at, std::string* line, bool* too_long) {
  const std::istreambuf_iterator<char> end;
  line->clear();
  if (at == end) return false;
  for (; at != end && *at != '\n'; ++at) {
    if (line->size() == kMaxSourceLineBytes) {
      *too_long = true;
      return true;
    }
    line->push_back(*at);
  }
  if (at != end) ++at;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

}  // namespace

bool LoadPictureSources(const std::string& path, const std::set<std::string>& wanted,
                        TPictureSources* sources, std::string* error) {
  // A device or a folder would give no end, or nothing a file gives.
  struct stat status {};
  if (path.find('\0') != std::string::npos || stat(path.c_str(), &status) != 0) {
    *error = "cannot read the sources file " + QuotedPath(path);
    return false;
  }
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    *error = "the sources file " + QuotedPath(path) + " is not a file";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read the sources file " + QuotedPath(path);
    return false;
  }
  const std::string prefix = DirectoryPrefix(path);
  std::istreambuf_iterator<char> at(file);
  std::string line;
  bool too_long = false;
  TPictureSources found;
  std::size_t bytes = 0;
  for (std::size_t number = 1; NextLine(at, &line, &too_long); ++number) {
    bytes += line.size() + 1;
    if (bytes > kMaxSourcesFileBytes) {
      *error = "the sources file " + QuotedPath(path) + " is larger than 1 GiB";
      return false;
    }
    const std::string where =
        "line " + std::to_string(number) + " of the sources file " + QuotedPath(path);
    if (too_long) {
      *error = where + " is longer than 64 KiB";
      return false;
    }
    if (number == 1) line.erase(0, ByteOrderMarkLength(line.data(), line.size()));
    if (line.empty()) continue;
    const std::size_t blank = line.find(' ');
    if (blank == 0 || blank == std::string::npos || blank + 1 == line.size()) {
      *error = where + " is not a picture, a blank and its source";
      return false;
    }
    const std::string picture = prefix + line.substr(0, blank);
    if (wanted.count(picture) != 0) found[picture] = line.substr(blank + 1);
  }
  if (file.bad()) {
    *error = "cannot read the sources file " + QuotedPath(path);
    return false;
  }
  sources->swap(found);
  return true;
}
