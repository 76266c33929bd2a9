/*
 * Locks a folder through a descriptor the caller holds, and moves a finished folder to its final
 * path. SwapInFolder takes no lock itself, so keeping other runs out is up to its caller.
 */
#include "output/folder_swap.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "messages/quoted_path.h"

bool LockFolder(const std::string& folder, const std::function<void()>& on_wait, OwnedFd* locked,
                std::string* error) {
  locked->Reset(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!locked->valid()) {
    *error = "cannot open the folder " + QuotedPath(folder) + ": " + std::strerror(errno);
    return false;
  }
  // Tried without blocking first, so that on_wait runs only when another holder exists.
  if (flock(locked->get(), LOCK_EX | LOCK_NB) == 0) return true;
  if (errno == EWOULDBLOCK) {
    on_wait();
    int locked_now;
    // A signal handler can interrupt the wait with EINTR; the lock is then asked for again.
    do {
      locked_now = flock(locked->get(), LOCK_EX);
    } while (locked_now != 0 && errno == EINTR);
    if (locked_now == 0) return true;
  }
  *error = "cannot lock the folder " + QuotedPath(folder) + ": " + std::strerror(errno);
  return false;
}

bool SwapInFolder(const std::string& staging, const std::string& final_path, bool replace,
                  int parent_fd, int* reason) {
  int moved =
      replace ? renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, final_path.c_str(), RENAME_EXCHANGE)
              : rename(staging.c_str(), final_path.c_str());
  // Where the earlier folder is once the new one is in place.
  std::string earlier = staging;
  // Only these errors lead to the two renames; another, such as ENOENT, goes straight to the
  // failure return.
  if (moved != 0 && replace && (errno == EINVAL || errno == ENOSYS)) {
    const std::string aside = staging + "~";
    moved = rename(final_path.c_str(), aside.c_str());
    if (moved == 0) {
      moved = rename(staging.c_str(), final_path.c_str());
      if (moved != 0) {
        // The rename back may change errno, and *reason must tell why the move failed.
        const int failed = errno;
        rename(aside.c_str(), final_path.c_str());
        errno = failed;
      }
      earlier = aside;
    }
  }
  if (moved != 0) {
    *reason = errno;
    return false;
  }
  if (replace && fsync(parent_fd) == 0) RemoveTree(earlier);
  return true;
}

void RemoveTree(const std::string& path) {
  // With an error_code, remove_all reports file system errors there instead of throwing.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}
