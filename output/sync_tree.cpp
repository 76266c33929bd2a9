#include "output/sync_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "messages/quoted_path.h"
#include "output/owned_fd.h"
#include "parallel/parallel_tasks.h"

namespace {

// Flushes waiting on the disk at once: a journaling file system commits the
// flushes that wait together in one go, where one after another each waits
// for a commit of its own (12 000 small files: about a minute one by one,
// under a second 64 at a time).
constexpr int kFlushesAtOnce = 64;

struct Entries {
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

// The regular files and folders below the folder at path (which is listed
// among the folders first), links not followed; 0, or why the listing
// failed, with its path in *failed.
int List(const std::string& path, Entries* entries, std::string* failed) {
  entries->folders.push_back(path);
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) {
    *failed = path;
    return errno;
  }
  std::vector<std::string> inner;
  int reason = 0;
  for (errno = 0; const dirent* entry = readdir(listing); errno = 0) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = path + "/" + name;
    struct stat status {};
    if (lstat(full.c_str(), &status) != 0) {
      reason = errno;
      *failed = full;
      break;
    }
    if (S_ISDIR(status.st_mode)) inner.push_back(full);
    if (S_ISREG(status.st_mode)) entries->files.push_back(full);
  }
  if (reason == 0 && errno != 0) {
    reason = errno;
    *failed = path;
  }
  closedir(listing);
  for (const std::string& folder : inner) {
    if (reason != 0) break;
    reason = List(folder, entries, failed);
  }
  return reason;
}

// Flushes each of paths, kFlushesAtOnce at a time; 0, or why the first
// that failed did, with its path in *failed.
int FlushAll(const std::vector<std::string>& paths, int flags, std::string* failed) {
  std::vector<int> reasons(paths.size(), 0);
  RunTasks(paths.size(), kFlushesAtOnce, [&paths, &reasons, flags](std::size_t index, int) {
    const OwnedFd fd(open(paths[index].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | flags));
    if (!fd.valid() || fsync(fd.get()) != 0) reasons[index] = errno != 0 ? errno : EIO;
  });
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (reasons[i] != 0) {
      *failed = paths[i];
      return reasons[i];
    }
  }
  return 0;
}

}  // namespace

bool SyncTree(const std::string& folder, std::string* error) {
  Entries entries;
  std::string failed;
  int reason = List(folder, &entries, &failed);
  if (reason == 0) reason = FlushAll(entries.files, 0, &failed);
  // The folders once their files are flushed: their entries then name
  // files that are whole on the disk.
  if (reason == 0) reason = FlushAll(entries.folders, O_DIRECTORY, &failed);
  if (reason != 0) *error = QuotedPath(failed) + ": " + std::strerror(reason);
  return reason == 0;
}
