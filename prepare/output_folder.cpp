#include "prepare/output_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

#include "labels/reading/source_lines.h"
#include "messages/quoted_path.h"
#include "files/path_split.h"
#include "output/folder_swap.h"
#include "output/removal_on_signal.h"
#include "output/sticky_folder.h"
#include "output/sync_tree.h"

namespace {

constexpr const char* kMarkerText = "data set folder written by prepare\n";

bool Fail(const std::string& reason, std::string* error) {
  *error = reason;
  return false;
}

// The path with links and "." / ".." resolved; empty when it does not exist.
std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

bool Inside(const std::string& inner, const std::string& outer) {
  return inner == outer ||
         (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
          (outer == "/" || inner[outer.size()] == '/'));
}

bool IsFolder(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

bool HasMarker(const std::string& folder) {
  std::ifstream marker(folder + "/" + kMarkerName);
  std::string text((std::istreambuf_iterator<char>(marker)), std::istreambuf_iterator<char>());
  return text == kMarkerText;
}

bool IsEmptyFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_empty(path, error) && !error;
}

// The names an earlier run listed in its sources.txt: the pictures it wrote.
// A line that prepare does not write ends the list, so that what follows it
// counts as foreign.
std::set<std::string> WrittenPictures(const std::string& folder) {
  std::set<std::string> pictures;
  std::ifstream file(folder + "/sources.txt", std::ios::binary);
  SourceLines lines(file);
  for (SourceLines::Line line = lines.Next();
       line == SourceLines::Line::kEntry || line == SourceLines::Line::kBlank;
       line = lines.Next()) {
    if (line == SourceLines::Line::kEntry) pictures.insert(lines.picture());
  }
  return pictures;
}

// The first entry below folder/relative that no run of this program wrote
// (not among pictures, a link, or deeper than a run writes); empty when
// there is none.
std::string ForeignBelow(const std::string& folder, const std::string& relative,
                         const std::set<std::string>& pictures, int depth) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder + "/" + relative, error);
  if (error) return relative;
  std::set<std::string> names;
  for (const auto& entry : entries) names.insert(entry.path().filename().string());
  for (const std::string& name : names) {
    const std::string path = relative + "/" + name;
    struct stat status;
    if (lstat((folder + "/" + path).c_str(), &status) != 0) return path;
    if (S_ISDIR(status.st_mode) && depth > 0) {
      const std::string foreign = ForeignBelow(folder, path, pictures, depth - 1);
      if (!foreign.empty()) return foreign;
    } else if (!S_ISREG(status.st_mode) || pictures.count(path) == 0) {
      return path;
    }
  }
  return "";
}

// The first entry of an earlier result that no run of this program wrote:
// everything but its lists, names, sources, marker and the pictures its
// sources.txt names. Empty when there is none.
std::string ForeignEntry(const std::string& folder) {
  const std::set<std::string> written_files = {kMarkerName, "train.txt", "val.txt",
                                               "test.txt",  "names.txt", "sources.txt"};
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return ".";
  std::set<std::string> names;
  for (const auto& entry : entries) names.insert(entry.path().filename().string());
  for (const std::string& name : names) {
    struct stat status;
    if (lstat((folder + "/" + name).c_str(), &status) != 0) return name;
    if (name == "pictures" && S_ISDIR(status.st_mode)) {
      // pictures/<split>/<class>/<name>.bmp at the deepest.
      const std::string foreign = ForeignBelow(folder, name, WrittenPictures(folder), 2);
      if (!foreign.empty()) return foreign;
    } else if (!S_ISREG(status.st_mode) || written_files.count(name) == 0) {
      return name;
    }
  }
  return "";
}

// An earlier result may be replaced only while it holds nothing else.
bool HoldsOnlyAnEarlierResult(const std::string& folder, std::string* error) {
  const std::string foreign = ForeignEntry(folder);
  if (foreign.empty()) return true;
  return Fail("the output folder " + QuotedPath(folder) + " holds " +
                  QuotedPath(folder + "/" + foreign) +
                  ", which no earlier run of prepare wrote: it is left as it is (move it away, or "
                  "choose another output)",
              error);
}

// Only an empty folder or an earlier result holding nothing else.
bool MayBeReplaced(const std::string& folder, std::string* error) {
  if (IsEmptyFolder(folder)) return true;
  if (!HasMarker(folder)) {
    return Fail("the output folder " + QuotedPath(folder) +
                    " exists and holds no earlier result of this program: it is left as it is",
                error);
  }
  return HoldsOnlyAnEarlierResult(folder, error);
}

// A staging folder of a killed run (it has the marker): removed. Anything
// else of that name is not ours to remove.
bool ClearLeftover(const std::string& path, std::string* error) {
  if (!Exists(path)) return true;
  if (!IsFolder(path) || !HasMarker(path)) {
    return Fail("the folder " + QuotedPath(path) +
                    " is in the way of the output: it is not a staging folder of this program",
                error);
  }
  RemoveTree(path);
  return true;
}

// The folder a link names stands for the link, decided before the work: the
// new data set goes there and the link stays. False for a link to nothing.
bool FollowLink(const std::string& out, std::string* path, std::string* error) {
  struct stat own;
  if (lstat(path->c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return true;
  const std::string target = Resolved(*path);
  if (target.empty()) {
    char named[PATH_MAX];
    const ssize_t length = readlink(path->c_str(), named, sizeof named);
    return Fail("the output " + QuotedPath(out) + " is a link to " +
                    QuotedPath(std::string(named, length > 0 ? length : 0)) +
                    ", which does not exist: make that folder, or give another output",
                error);
  }
  *path = target;
  return true;
}

// An earlier result of another user in a sticky folder cannot be exchanged.
bool MayMoveInSticky(const std::string& out, const std::string& parent, const std::string& path,
                     std::string* error) {
  struct stat folder_status;
  struct stat own;
  if (stat(parent.c_str(), &folder_status) != 0 || lstat(path.c_str(), &own) != 0 ||
      !StickyFolderForbidsMove(folder_status.st_mode, folder_status.st_uid, own.st_uid)) {
    return true;
  }
  return Fail("the output " + QuotedPath(out) + " belongs to another user in the sticky folder " +
                  QuotedPath(parent) + ", so this account cannot replace it",
              error);
}

}  // namespace

bool BeginOutputFolder(const std::string& root, const std::string& out, std::ostream& notes,
                       OutputFolder* folder, std::string* error) {
  folder->final_path = WithoutTrailingSlashes(out);
  if (!FollowLink(out, &folder->final_path, error)) return false;
  const auto [parent, name] = SplitPath(folder->final_path);
  if (name.empty() || name == "." || name == ".." || folder->final_path == "/") {
    return Fail("the output " + QuotedPath(out) + " does not name a new folder", error);
  }
  const std::string resolved_parent = Resolved(parent);
  if (resolved_parent.empty() || !IsFolder(resolved_parent)) {
    return Fail("the folder " + QuotedPath(parent) + " for the output does not exist", error);
  }
  const std::string resolved_root = Resolved(root);
  const std::string resolved_out =
      Exists(folder->final_path) ? Resolved(folder->final_path)
                                 : (resolved_parent == "/" ? "" : resolved_parent) + "/" + name;
  if (!resolved_root.empty() && Inside(resolved_out, resolved_root)) {
    return Fail(
        "the output " + QuotedPath(out) + " lies inside the picture folder " + QuotedPath(root),
        error);
  }
  if (!resolved_root.empty() && Inside(resolved_root, resolved_out)) {
    return Fail(
        "the picture folder " + QuotedPath(root) + " lies inside the output " + QuotedPath(out),
        error);
  }
  // One run at a time writes beside the output.
  const auto waiting = [&notes, &resolved_parent] {
    notes << "Waiting for another run of prepare writing into " << QuotedPath(resolved_parent)
          << " ...\n"
          << std::flush;
  };
  if (!LockFolder(resolved_parent, waiting, &folder->parent, error)) return false;
  if (Exists(folder->final_path)) {
    if (!IsFolder(folder->final_path)) {
      return Fail("the output " + QuotedPath(out) + " exists and is not a folder", error);
    }
    if (!MayBeReplaced(folder->final_path, error) ||
        !MayMoveInSticky(out, resolved_parent, folder->final_path, error)) {
      return false;
    }
  }

  folder->staging =
      (parent == "." && folder->final_path.find('/') == std::string::npos ? std::string()
                                                                          : parent + "/") +
      "." + name + ".staging";
  if (!ClearLeftover(folder->staging, error) || !ClearLeftover(folder->staging + "~", error)) {
    return false;
  }
  if (mkdir(folder->staging.c_str(), 0777) != 0) {
    return Fail(
        "cannot make the folder " + QuotedPath(folder->staging) + ": " + std::strerror(errno),
        error);
  }
  if (!RemoveFolderOnSignal(folder->staging)) {
    RemoveTree(folder->staging);
    return Fail("the output path " + QuotedPath(out) + " is too long", error);
  }
  std::ofstream marker(folder->staging + "/" + kMarkerName, std::ios::binary);
  marker << kMarkerText;
  marker.close();
  if (!marker) {
    AbandonOutputFolder(*folder);
    return Fail("cannot write in " + QuotedPath(folder->staging), error);
  }
  return true;
}

bool FinishOutputFolder(const OutputFolder& folder, std::string* error) {
  // An earlier result is exchanged with the new one in one step, so that the
  // output path always names a whole data set; the old one then goes.
  const bool replace = Exists(folder.final_path);
  // What a user saved there while this run was busy stays too.
  if (replace && !MayBeReplaced(folder.final_path, error)) {
    AbandonOutputFolder(folder);
    return false;
  }
  // Every picture and list on the disk before the set moves into place.
  std::string unsynced;
  if (!SyncTree(folder.staging, &unsynced)) {
    AbandonOutputFolder(folder);
    return Fail("cannot sync " + unsynced, error);
  }
  // An earlier set left behind (its move not on the disk) is cleared by the
  // next run, as a staging folder with the marker.
  int reason = 0;
  if (!SwapInFolder(folder.staging, folder.final_path, replace, folder.parent.get(), &reason)) {
    AbandonOutputFolder(folder);
    return Fail("cannot move the new data set to " + QuotedPath(folder.final_path) + ": " +
                    std::strerror(reason),
                error);
  }
  ForgetFolderRemovalOnSignal();
  return true;
}

void AbandonOutputFolder(const OutputFolder& folder) {
  RemoveTree(folder.staging);
  ForgetFolderRemovalOnSignal();
}
