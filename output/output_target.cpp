#include "output/output_target.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "messages/quoted_path.h"
#include "output/output_error.h"
#include "output/sticky_folder.h"
#include "files/path_split.h"

namespace {

// These name fd 1 or fd 2 even when it is closed, where they resolve to
// nothing.
bool NamesStandardOutput(const std::string& path) {
  return path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}
bool NamesStandardError(const std::string& path) {
  return path == "/dev/stderr" || path == "/dev/fd/2" || path == "/proc/self/fd/2";
}

bool IsOpenAs(int fd, const struct stat& status) {
  struct stat open_file;
  return fstat(fd, &open_file) == 0 && open_file.st_dev == status.st_dev &&
         open_file.st_ino == status.st_ino;
}

// The name a chain of symbolic links ends at (path itself when it is no
// link): an existing file or, for a dangling link, the name it would have.
// False for a loop, an unreadable link or a missing folder on the way.
bool FinalName(const std::string& path, std::string* final_name) {
  std::string current = path;
  std::vector<char> buffer(PATH_MAX);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status;
    if (lstat(current.c_str(), &status) != 0) {
      *final_name = current;
      return errno == ENOENT;
    }
    if (!S_ISLNK(status.st_mode)) {
      *final_name = current;
      return true;
    }
    const ssize_t length = readlink(current.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) == buffer.size()) return false;
    std::string next(buffer.data(), static_cast<std::size_t>(length));
    if (next[0] != '/') next = SplitPath(current).folder + "/" + next;
    current = next;
  }
  return false;
}

// The folder as messages name it: its full path where it has one that fits.
std::string FolderForMessages(const OutputTarget& target) {
  if (!target.exists) return target.folder_path;
  char resolved[PATH_MAX];
  return realpath(target.folder_path.c_str(), resolved) != nullptr ? std::string(resolved)
                                                                   : target.folder_path;
}

// New files are made beside the file; a folder that refuses them is refused
// as a whole, since writing in place could not keep the earlier file when the
// write fails.
bool OpenFolder(const std::string& path, OutputTarget* target, std::string* error) {
  target->folder.Reset(open(target->folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (target->folder.valid() &&
      faccessat(target->folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0) {
    return true;
  }
  const int error_number = errno;
  if (error_number == ENOENT || error_number == ENOTDIR) {
    return FalseWithErrno(path, error_number, error);
  }
  return FalseWithReason(path,
                         "its folder " + QuotedPath(FolderForMessages(*target)) +
                             " does not accept new files (" + std::strerror(error_number) + ")",
                         error);
}

bool InKernelFileSystem(const struct statfs& file_system) {
  return file_system.f_type == PROC_SUPER_MAGIC || file_system.f_type == SYSFS_MAGIC;
}

bool RefuseKernelFileSystem(const std::string& path, std::string* error) {
  return FalseWithReason(path, "it lies in /proc or /sys, which hold no files to write", error);
}

// A rename cannot replace a file that is mounted on its own (a bind-mounted
// file gives EBUSY), nor, in a sticky folder, another user's file unless the
// folder is ours (EPERM); root may do the latter.
bool RenameCanReplace(const std::string& path, const OutputTarget& target, std::string* error) {
  struct stat folder;
  if (fstat(target.folder.get(), &folder) != 0) return FalseWithErrno(path, errno, error);
  struct statx file;
  const bool mount_root =
      statx(target.folder.get(), target.name.c_str(), 0, STATX_BASIC_STATS, &file) == 0 &&
      (((file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
        (file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) ||
       file.stx_dev_major != major(folder.st_dev) || file.stx_dev_minor != minor(folder.st_dev));
  if (mount_root) {
    return FalseWithReason(
        path, "it is mounted on its own (a bind mount), so it cannot be replaced", error);
  }
  if (StickyFolderForbidsMove(folder.st_mode, folder.st_uid, target.owner)) {
    return FalseWithReason(path,
                           "it belongs to another user in a folder where only a file's owner "
                           "may replace it (a sticky folder)",
                           error);
  }
  return true;
}

}  // namespace

bool ResolveOutputTarget(const std::string& path, OutputTarget* target, std::string* error) {
  *target = OutputTarget();
  if (path.empty()) return FalseWithErrno(path, ENOENT, error);
  if (NamesStandardOutput(path)) {
    target->kind = OutputTarget::kStandardOutput;
    return true;
  }
  if (NamesStandardError(path)) {
    target->kind = OutputTarget::kStandardError;
    return true;
  }
  std::string file = path;
  struct stat status;
  if (stat(path.c_str(), &status) == 0) {
    if (IsOpenAs(STDOUT_FILENO, status)) {
      target->kind = OutputTarget::kStandardOutput;
      return true;
    }
    if (IsOpenAs(STDERR_FILENO, status)) {
      target->kind = OutputTarget::kStandardError;
      return true;
    }
    if (S_ISDIR(status.st_mode)) return FalseWithErrno(path, EISDIR, error);
    struct statfs file_system;
    if (statfs(path.c_str(), &file_system) == 0 && InKernelFileSystem(file_system)) {
      return RefuseKernelFileSystem(path, error);
    }
    if (S_ISSOCK(status.st_mode)) {
      return FalseWithReason(path, "it is a socket, which takes no file", error);
    }
    if (!S_ISREG(status.st_mode)) {
      target->kind = OutputTarget::kDirect;
      return true;
    }
    // Replacing a file must not get round its write protection; the check
    // asks the kernel, so that root may still write what root may write.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      return FalseWithErrno(path, errno, error);
    }
    if (!FinalName(path, &file)) return FalseWithErrno(path, ELOOP, error);
    target->exists = true;
    target->mode = status.st_mode & 07777;
    target->owner = status.st_uid;
    target->group = status.st_gid;
  } else {
    if (errno != ENOENT) return FalseWithErrno(path, errno, error);
    if (path.back() == '/') return FalseWithErrno(path, EISDIR, error);
    if (!FinalName(path, &file)) return FalseWithErrno(path, ENOENT, error);
  }
  target->kind = OutputTarget::kReplacedFile;
  const PathParts parts = SplitPath(file);
  target->folder_path = parts.folder;
  target->name = parts.name;
  if (target->name.empty() || target->name == "." || target->name == "..") {
    return FalseWithErrno(path, EISDIR, error);
  }
  if (!OpenFolder(path, target, error)) return false;
  struct statfs file_system;
  if (fstatfs(target->folder.get(), &file_system) == 0 && InKernelFileSystem(file_system)) {
    return RefuseKernelFileSystem(path, error);
  }
  return !target->exists || RenameCanReplace(path, *target, error);
}
