#include "report/inputs/picture_sources.h"

#include <sys/stat.h>

#include <fstream>

#include "labels/reading/directory_prefix.h"
#include "labels/reading/source_lines.h"
#include "messages/quoted_path.h"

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
  SourceLines lines(file);
  TPictureSources found;
  for (SourceLines::Line line = lines.Next(); line != SourceLines::Line::kEnd;
       line = lines.Next()) {
    if (lines.bytes() > kMaxSourcesFileBytes) {
      *error = "the sources file " + QuotedPath(path) + " is larger than 1 GiB";
      return false;
    }
    const std::string where =
        "line " + std::to_string(lines.number()) + " of the sources file " + QuotedPath(path);
    if (line == SourceLines::Line::kTooLong) {
      *error = where + " is longer than 64 KiB";
      return false;
    }
    if (line == SourceLines::Line::kBlank) continue;
    if (line == SourceLines::Line::kNotEntry) {
      *error = where + " is not a picture, a blank and its source";
      return false;
    }
    const std::string picture = prefix + lines.picture();
    if (wanted.count(picture) != 0) found[picture] = lines.source();
  }
  if (file.bad()) {
    *error = "cannot read the sources file " + QuotedPath(path);
    return false;
  }
  sources->swap(found);
  return true;
}
