/*
 * Walks a picture folder and sorts what it finds into classes, files and things passed over,
 * without opening a file's contents. ScanPictureTree lists the top folder, takes it as flat when
 * it has no visible sub-folder, and otherwise asks SplitOfTopFolders whether it is a split or a
 * set of classes. The class folders are gathered first, rid of linked twins and given labels; only
 * then does Scanner descend into each one. Scanner holds the state all steps share: the output
 * tree and the set of folders already entered, which keeps links from causing loops or double
 * counting.
 */
#include "pictures/data_set/picture_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "messages/quoted_path.h"

namespace {

// What stat says of an entry, links followed: a link to a folder is kFolder, and a link that leads
// nowhere is kUnreadable.
enum class EntryType { kFolder, kFile, kOther, kUnreadable };

struct Entry {
  std::string name;
  EntryType type = EntryType::kOther;
};

using FolderId = std::pair<dev_t, ino_t>;

// The names in a folder in byte order, each looked at through links.
bool ListFolder(const std::string& path, std::vector<Entry>* entries) {
  DIR* folder = opendir(path.c_str());
  // Returns straight after opendir, so that errno still holds the cause when ScanPictureTree puts
  // it in its message.
  if (folder == nullptr) return false;
  while (const dirent* item = readdir(folder)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    Entry entry{name, EntryType::kOther};
    struct stat status;
    if (stat((path + "/" + name).c_str(), &status) != 0) {
      entry.type = EntryType::kUnreadable;
    } else if (S_ISDIR(status.st_mode)) {
      entry.type = EntryType::kFolder;
    } else if (S_ISREG(status.st_mode)) {
      entry.type = EntryType::kFile;
    }
    entries->push_back(std::move(entry));
  }
  closedir(folder);
  // readdir promises no order. Sorting by bytes, not by locale, gives the same scan order, and so
  // the same labels, on every machine.
  std::sort(entries->begin(), entries->end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return true;
}

// Leaves out the '/' at the top level, where relative is empty, so that paths stay relative to the
// root.
std::string Join(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : relative + "/" + name;
}

// Does the descent and keeps its record. Paths passed in are relative to the root, and Path makes
// them usable for system calls. The tree is not owned and must outlive the scanner.
class Scanner {
 public:
  Scanner(const std::string& root, PictureTree* tree) : root_(root), tree_(tree) {}

  // Whether the folder was seen before (through a link); marks it seen.
  bool SeenBefore(const std::string& relative) {
    struct stat status;
    // A folder that cannot be looked at counts as new, so that the ListFolder call after it fails
    // and reports it as unreadable.
    if (stat(Path(relative).c_str(), &status) != 0) return false;
    return !seen_.insert({status.st_dev, status.st_ino}).second;
  }

  std::string Path(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
  }

  void PassOver(PassedOverKind kind, const std::string& relative) {
    tree_->passed_over.push_back({kind, relative});
  }

  // Every file below relative (a class folder at depth 1) joins the class.
  // Returns how many it found.
  std::size_t TakeFolder(const std::string& relative, int class_index, GivenSplit split,
                         int depth) {
    // Class folders are depth 1, so a folder at depth 32 is still read and one at depth 33 is
    // passed over with all it holds. This also bounds the recursion. The check comes before
    // SeenBefore, so a folder refused here is not marked seen and can still be taken by a shorter
    // path.
    if (depth > kMaxFolderDepth) {
      PassOver(PassedOverKind::kTooDeep, relative);
      return 0;
    }
    // The first path to reach a folder wins: its files go to the class scanned first, and later
    // links to it add nothing.
    if (SeenBefore(relative)) {
      PassOver(PassedOverKind::kSeenBefore, relative);
      return 0;
    }
    std::vector<Entry> entries;
    if (!ListFolder(Path(relative), &entries)) {
      PassOver(PassedOverKind::kUnreadable, relative);
      return 0;
    }
    std::size_t found = 0;
    for (const Entry& entry : entries) {
      const std::string path = Join(relative, entry.name);
      if (entry.name[0] == '.') {
        PassOver(PassedOverKind::kHidden, path);
      } else if (entry.type == EntryType::kFolder) {
        // Counts the files of sub-folders too, so a class whose pictures all lie deeper is not
        // reported as empty.
        found += TakeFolder(path, class_index, split, depth + 1);
      } else if (entry.type == EntryType::kFile) {
        tree_->files.push_back({path, class_index, split});
        ++found;
      } else {
        PassOver(entry.type == EntryType::kUnreadable ? PassedOverKind::kUnreadable
                                                      : PassedOverKind::kNotAFile,
                 path);
      }
    }
    // A class folder that could be read and holds no file.
    if (depth == 1 && found == 0) PassOver(PassedOverKind::kEmptyClass, relative);
    return found;
  }

  // The class folders of a folder: its sub-folders; its files are passed
  // over. Gives the class names with their folders' relative paths.
  void FindClasses(const std::string& relative, const std::vector<Entry>& entries, GivenSplit split,
                   std::vector<std::pair<std::string, std::string>>* classes,
                   std::map<std::string, GivenSplit>* splits) {
    for (const Entry& entry : entries) {
      const std::string path = Join(relative, entry.name);
      if (entry.name[0] == '.') {
        PassOver(PassedOverKind::kHidden, path);
      } else if (entry.type == EntryType::kFolder) {
        // The split is stored under the folder's path, not its class name: train/cat and test/cat
        // share the name "cat" but belong to different lists.
        classes->push_back({entry.name, path});
        (*splits)[path] = split;
      } else if (entry.type == EntryType::kUnreadable) {
        PassOver(PassedOverKind::kUnreadable, path);
      } else {
        PassOver(PassedOverKind::kOutsideClasses, path);
      }
    }
  }

 private:
  std::string root_;
  PictureTree* tree_;
  // Device and inode of each folder entered. They are the same whichever path or link leads to the
  // folder, where a set of paths would let a link to a parent folder be followed again and again.
  std::set<FolderId> seen_;
};

std::vector<std::string> VisibleFolders(const std::vector<Entry>& entries) {
  std::vector<std::string> folders;
  for (const Entry& entry : entries) {
    if (entry.name[0] != '.' && entry.type == EntryType::kFolder) folders.push_back(entry.name);
  }
  return folders;
}

// A class folder met twice, once through a link beside it: one class, under
// the folder's own name (the first link's when every name is a link); the
// other names are passed over, and get no label.
void DropLinkedTwins(const std::string& root,
                     std::vector<std::pair<std::string, std::string>>* class_folders,
                     Scanner* scanner) {
  std::vector<std::pair<std::string, std::string>> kept;
  std::set<FolderId> taken;
  std::vector<bool> keep(class_folders->size(), true);
  // Real folders claim their identity in the first round, links in the second. With "a" a link to
  // "cat", the first round takes "cat" and the second drops "a", though "a" sorts first. One round
  // in byte order would have kept the link's name.
  for (const bool links : {false, true}) {
    for (std::size_t i = 0; i < class_folders->size(); ++i) {
      const std::string path = root + "/" + (*class_folders)[i].second;
      struct stat own;
      struct stat target;
      // An entry that cannot be looked at stays in the list; TakeFolder deals with it later.
      if (lstat(path.c_str(), &own) != 0 || stat(path.c_str(), &target) != 0) continue;
      if (S_ISLNK(own.st_mode) != links) continue;
      if (!taken.insert({target.st_dev, target.st_ino}).second) {
        keep[i] = false;
        scanner->PassOver(PassedOverKind::kSeenBefore, (*class_folders)[i].second);
      }
    }
  }
  // Rebuilt in the original order, since the two rounds above visit folders out of order.
  for (std::size_t i = 0; i < class_folders->size(); ++i) {
    if (keep[i]) kept.push_back((*class_folders)[i]);
  }
  *class_folders = std::move(kept);
}

// Changes ASCII letters only, which is enough to compare with "train", "val" and "test" and does
// not depend on the locale.
std::string Lowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Shows at most three names: five folders give the first three and then ", ...", which keeps the
// message short.
std::string QuotedList(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < 3; ++i) {
    text += (i > 0 ? ", " : "") + QuotedPath(names[i]);
  }
  return text + (names.size() > 3 ? ", ..." : "");
}

// Whether the top folders are a split as people make them: train/ with
// test/, val/ or both, names compared without regard to case. Fills *given
// (folder -> split) for a split, leaves it empty for class folders; false
// with the reason for top folders that look like a split and are not one.
bool SplitOfTopFolders(const std::string& root, const std::vector<std::string>& folders,
                       std::map<std::string, GivenSplit>* given, std::string* error) {
  // Keyed by the lowercase name but holding the names as spelled, so "Train" and "train" side by
  // side end up under one key and can be refused.
  std::map<std::string, std::vector<std::string>> by_split;  // "train" -> its folders
  std::vector<std::string> others;
  for (const std::string& folder : folders) {
    const std::string lower = Lowercase(folder);
    if (lower == "train" || lower == "val" || lower == "test") {
      by_split[lower].push_back(folder);
    } else {
      others.push_back(folder);
    }
  }
  // No split name at all means plain class folders: success with *given left empty, which is how
  // the caller tells the two apart.
  if (by_split.empty()) return true;
  std::vector<std::string> split_folders;
  for (const auto& [split, named] : by_split) {
    split_folders.insert(split_folders.end(), named.begin(), named.end());
  }
  const std::string where = "the picture folder " + QuotedPath(root);
  if (!others.empty()) {
    *error = where + " holds the split folder" + (split_folders.size() > 1 ? "s " : " ") +
             QuotedList(split_folders) + " beside the class folder" +
             (others.size() > 1 ? "s " : " ") + QuotedList(others) +
             ": put every class in train/ and test/ (or val/), or rename the split folder";
    return false;
  }
  for (const auto& [split, named] : by_split) {
    if (named.size() > 1) {
      *error = where + " holds " + QuotedList(named) + ": one split folder under two names";
      return false;
    }
  }
  if (by_split.count("train") == 0) {
    *error = where + " holds " + QuotedList(split_folders) +
             " without a train folder: a split needs train/ beside test/ or val/";
    return false;
  }
  // The train check has passed, so a single key here can only be "train".
  if (by_split.size() == 1) {
    *error = where + " holds only the split folder " + QuotedList(split_folders) +
             ": a split needs test/ or val/ beside it";
    return false;
  }
  // Decides what val/ means: with train/ and val/ alone it is the test list, while with train/,
  // val/ and test/ it becomes kVal.
  const bool val_apart = by_split.count("test") != 0;
  // Each key holds exactly one folder by now, so named[0] is the whole of it. The map is keyed by
  // the name as spelled: a folder "Test" gives "Test" -> kTest, ready for lookup by entry name.
  for (const auto& [split, named] : by_split) {
    (*given)[named[0]] = split == "train"  ? GivenSplit::kTrain
                         : split == "test" ? GivenSplit::kTest
                         : val_apart       ? GivenSplit::kVal
                                           : GivenSplit::kTest;
  }
  return true;
}

}  // namespace

bool ScanPictureTree(const std::string& root, PictureTree* tree, std::string* error) {
  *tree = PictureTree();
  std::vector<Entry> top;
  if (!ListFolder(root, &top)) {
    *error = "cannot read the picture folder " + QuotedPath(root) + ": " + std::strerror(errno);
    return false;
  }
  Scanner scanner(root, tree);
  // Only the marking matters here. With the root marked, a link inside the tree that leads back to
  // it is passed over instead of scanned again.
  scanner.SeenBefore("");
  const std::vector<std::string> folders = VisibleFolders(top);

  // Hidden folders do not count, so pictures beside a ".cache" folder are still a flat tree. One
  // visible folder is enough to leave this branch, and files at the top are then outside the
  // classes.
  if (folders.empty()) {
    tree->layout = TreeLayout::kFlat;
    // One class with an empty name, so that index 0 in each file below is valid.
    tree->classes.push_back("");
    for (const Entry& entry : top) {
      if (entry.name[0] == '.') {
        scanner.PassOver(PassedOverKind::kHidden, entry.name);
      } else if (entry.type == EntryType::kFile) {
        tree->files.push_back({entry.name, 0, GivenSplit::kNone});
      } else {
        scanner.PassOver(entry.type == EntryType::kUnreadable ? PassedOverKind::kUnreadable
                                                              : PassedOverKind::kNotAFile,
                         entry.name);
      }
    }
    return true;
  }

  // (class name, class folder), and which split each folder belongs to.
  std::vector<std::pair<std::string, std::string>> class_folders;
  std::map<std::string, GivenSplit> splits;
  std::map<std::string, GivenSplit> given;
  if (!SplitOfTopFolders(root, folders, &given, error)) return false;
  if (!given.empty()) {
    tree->layout = TreeLayout::kSplit;
    for (const Entry& entry : top) {
      if (entry.name[0] == '.' || entry.type != EntryType::kFolder) {
        // Hidden entries and those that are not folders go through FindClasses one at a time only
        // to be passed over with the right reason; none of them can become a class here.
        scanner.FindClasses("", {entry}, GivenSplit::kNone, &class_folders, &splits);
        continue;
      }
      std::vector<Entry> inside;
      if (scanner.SeenBefore(entry.name) || !ListFolder(root + "/" + entry.name, &inside)) {
        scanner.PassOver(PassedOverKind::kUnreadable, entry.name);
        continue;
      }
      scanner.FindClasses(entry.name, inside, given[entry.name], &class_folders, &splits);
    }
  } else {
    tree->layout = TreeLayout::kClasses;
    scanner.FindClasses("", top, GivenSplit::kNone, &class_folders, &splits);
  }

  // Has to run before the names are gathered: a twin still listed would add its name to
  // tree->classes and shift the labels after it.
  DropLinkedTwins(root, &class_folders, &scanner);

  // Labels follow the byte order of the class names; a class met in both
  // splits is one class.
  std::set<std::string> names;
  for (const auto& [name, folder] : class_folders) names.insert(name);
  tree->classes.assign(names.begin(), names.end());
  // Puts the folders of one class next to each other, so that files come out grouped by class.
  // Being stable, it keeps test/cat before train/cat, the order in which they were found.
  std::stable_sort(class_folders.begin(), class_folders.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, folder] : class_folders) {
    // The name is sure to be found, as classes was built from these same folders. With classes
    // "cat" and "dog", "dog" gives label 1.
    const int label = static_cast<int>(
        std::lower_bound(tree->classes.begin(), tree->classes.end(), name) - tree->classes.begin());
    scanner.TakeFolder(folder, label, splits[folder], 1);
  }
  return true;
}
