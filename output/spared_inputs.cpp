#include "output/spared_inputs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <set>

#include "messages/quoted_path.h"
#include "output/output_error.h"
#include "files/path_split.h"

namespace {

bool SameFile(const struct stat& file, const std::string& path) {
  struct stat other;
  return stat(path.c_str(), &other) == 0 && other.st_dev == file.st_dev &&
         other.st_ino == file.st_ino;
}

bool Refuse(const std::string& output_path, const std::string& role, const std::string& path,
            std::string* error) {
  return FalseWithReason(
      output_path, "it is also the " + role + " " + QuotedPath(path) + ", which this run reads",
      error);
}

// A folder as one read of its entries shows it.
struct FolderListing {
  bool listed = false;
  dev_t device = 0;
  ino_t inode = 0;
  // Entries that may lead elsewhere: symbolic links, and entries whose type
  // the file system does not tell.
  std::set<std::string> links;
};

FolderListing List(const std::string& folder) {
  FolderListing listing;
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return listing;
  struct stat status;
  if (fstat(dirfd(entries), &status) == 0) {
    listing.listed = true;
    listing.device = status.st_dev;
    listing.inode = status.st_ino;
    while (const struct dirent* entry = readdir(entries)) {
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        listing.links.insert(entry->d_name);
    }
  }
  closedir(entries);
  return listing;
}

// Which picture is the output file. A picture list can be long, and one
// system call per picture would cost about as much as a tenth of reading it;
// so where the output has a single link, and thus a single name in a single
// folder, a picture whose folder entry is no symbolic link is told apart by
// that folder and name alone, from one read of each picture folder. Every
// other picture is compared by its device and inode.
class PictureMatcher {
 public:
  PictureMatcher(const std::string& output_path, const struct stat& output) : output_(output) {
    char resolved[PATH_MAX];
    struct stat folder;
    by_name_ = output.st_nlink == 1 && realpath(output_path.c_str(), resolved) != nullptr &&
               stat(SplitPath(resolved).folder.c_str(), &folder) == 0;
    if (!by_name_) return;
    name_ = SplitPath(resolved).name;
    folder_device_ = folder.st_dev;
    folder_inode_ = folder.st_ino;
  }

  bool IsOutput(const std::string& picture) {
    const auto [folder, name] = SplitPath(picture);
    if (!by_name_ || name.empty() || name == "." || name == "..") return SameFile(output_, picture);
    auto found = listings_.find(folder);
    if (found == listings_.end()) found = listings_.emplace(folder, List(folder)).first;
    const FolderListing& listing = found->second;
    if (!listing.listed || listing.links.count(name) != 0) return SameFile(output_, picture);
    return listing.device == folder_device_ && listing.inode == folder_inode_ && name == name_;
  }

 private:
  struct stat output_;
  bool by_name_ = false;
  std::string name_;
  dev_t folder_device_ = 0;
  ino_t folder_inode_ = 0;
  std::map<std::string, FolderListing> listings_;
};

}  // namespace

bool OutputSparesInputs(const std::string& output_path, const std::vector<RunInput>& inputs,
                        const std::function<std::vector<std::string>()>& pictures,
                        std::string* error) {
  struct stat output;
  if (stat(output_path.c_str(), &output) != 0 || !S_ISREG(output.st_mode)) return true;
  for (const RunInput& input : inputs) {
    if (SameFile(output, input.path)) return Refuse(output_path, input.role, input.path, error);
  }
  if (!pictures) return true;
  PictureMatcher matcher(output_path, output);
  for (const std::string& picture : pictures()) {
    if (matcher.IsOutput(picture)) return Refuse(output_path, "picture", picture, error);
  }
  return true;
}

bool OutputsDiffer(const std::string& first_path, const std::string& first_role,
                   const std::string& second_path, std::string* error) {
  struct stat first;
  bool same;
  if (stat(first_path.c_str(), &first) == 0) {
    same = SameFile(first, second_path);
  } else {
    struct stat first_folder;
    struct stat second_folder;
    const PathParts first_parts = SplitPath(first_path);
    const PathParts second_parts = SplitPath(second_path);
    same = first_parts.name == second_parts.name &&
           stat(first_parts.folder.c_str(), &first_folder) == 0 &&
           stat(second_parts.folder.c_str(), &second_folder) == 0 &&
           first_folder.st_dev == second_folder.st_dev &&
           first_folder.st_ino == second_folder.st_ino;
  }
  if (!same) return true;
  return FalseWithReason(
      second_path,
      "it is also the " + first_role + " " + QuotedPath(first_path) + ", which this run writes",
      error);
}
