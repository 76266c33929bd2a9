#include "report/inputs/picture_sources.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <tuple>
#include <utility>

#include "labels/reading/directory_prefix.h"
#include "labels/reading/source_lines.h"
#include "messages/quoted_path.h"
#include "files/path_split.h"

namespace {

// Where a picture lies: the folder that holds it, known by its identity on
// the file system rather than by its spelling, and its name in the folder.
struct Place {
  dev_t device;
  ino_t folder;
  std::string name;

  bool operator<(const Place& other) const {
    return std::tie(device, folder, name) < std::tie(other.device, other.folder, other.name);
  }
};

// The places of paths, each folder looked up once.
class Places {
 public:
  std::optional<Place> Of(const std::string& path) {
    if (path.find('\0') != std::string::npos) return std::nullopt;
    const PathParts parts = SplitPath(path);
    if (parts.name.empty()) return std::nullopt;
    auto known = folders_.find(parts.folder);
    if (known == folders_.end()) {
      std::optional<std::pair<dev_t, ino_t>> identity;
      struct stat status {};
      if (stat(parts.folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        identity = std::make_pair(status.st_dev, status.st_ino);
      }
      known = folders_.emplace(parts.folder, identity).first;
    }
    if (!known->second) return std::nullopt;
    return Place{known->second->first, known->second->second, parts.name};
  }

 private:
  std::map<std::string, std::optional<std::pair<dev_t, ino_t>>> folders_;
};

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
  // Only a line whose picture has the name of a wanted one costs a look at
  // its folder, so a large file of other pictures is read at the pace of text.
  Places places;
  std::map<Place, std::string> wanted_places;
  std::set<std::string> wanted_names;
  for (const std::string& picture : wanted) {
    if (const std::optional<Place> place = places.Of(picture)) {
      wanted_places.emplace(*place, picture);
      wanted_names.insert(place->name);
    }
  }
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
    if (wanted.count(picture) != 0) {
      found[picture] = lines.source();
      continue;
    }
    if (wanted_names.count(SplitPath(picture).name) == 0) continue;
    const std::optional<Place> place = places.Of(picture);
    if (!place) continue;
    const auto shown = wanted_places.find(*place);
    if (shown != wanted_places.end()) found[shown->second] = lines.source();
  }
  if (file.bad()) {
    *error = "cannot read the sources file " + QuotedPath(path);
    return false;
  }
  sources->swap(found);
  return true;
}

std::string UnnamedSourcesNote(const std::string& path, std::size_t shown, std::size_t named) {
  if (named >= shown) return "";
  const std::string file = "the sources file " + QuotedPath(path);
  if (shown == 1) return file + " does not name the picture shown";
  if (named == 0) return file + " names none of the " + std::to_string(shown) + " pictures shown";
  return file + " names " + std::to_string(named) + " of the " + std::to_string(shown) +
         " pictures shown";
}
