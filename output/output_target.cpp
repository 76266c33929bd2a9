#include "output/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "messages/quoted_path.h"
#include "output/output_error.h"

namespace {

// These name fd 1 even when it is closed, where they resolve to nothing.
bool NamesStandardOutput(const std::string& path) {
  return path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

bool IsStandardOutput(const struct stat& status) {
  struct stat standard_output;
  return fstat(STDOUT_FILENO, &standard_output) == 0 && standard_output.st_dev == status.st_dev &&
         standard_output.st_ino == status.st_ino;
}

std::string FolderOf(const std::string& file) {
  const std::string::size_type slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

// The name a dangling symbolic link points to at the end of its chain.
bool DanglingLinkTarget(const std::string& link, std::string* target) {
  std::string current = link;
  std::vector<char> buffer(PATH_MAX);
  for (int hops = 0; hops < 40; ++hops) {
    const ssize_t length = readlink(current.c_str(), buffer.data(), buffer.size());
    if (length < 0 || static_cast<std::size_t>(length) == buffer.size()) return false;
    std::string next(buffer.data(), static_cast<std::size_t>(length));
    if (next.empty()) return false;
    if (next[0] != '/') next = FolderOf(current) + "/" + next;
    struct stat status;
    if (lstat(next.c_str(), &status) != 0) {
      *target = next;
      return errno == ENOENT;
    }
    if (!S_ISLNK(status.st_mode)) return false;
    current = next;
  }
  return false;
}

// New files are made beside the file; a folder that refuses them is refused
// as a whole, since writing in place could not keep the earlier file when the
// write fails.
bool FolderAcceptsNewFiles(const std::string& path, const std::string& folder, std::string* error) {
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return true;
  const int error_number = errno;
  if (error_number == ENOENT || error_number == ENOTDIR) {
    return FalseWithErrno(path, error_number, error);
  }
  return FalseWithReason(path,
                         "its folder " + QuotedPath(folder) + " does not accept new files (" +
                             std::strerror(error_number) + ")",
                         error);
}

}  // namespace

bool ResolveOutputTarget(const std::string& path, OutputTarget* target, std::string* error) {
  *target = OutputTarget();
  if (path.empty()) return FalseWithErrno(path, ENOENT, error);
  if (NamesStandardOutput(path)) {
    target->kind = OutputTarget::kStandardOutput;
    return true;
  }
  struct stat status;
  if (stat(path.c_str(), &status) == 0) {
    if (IsStandardOutput(status)) {
      target->kind = OutputTarget::kStandardOutput;
      return true;
    }
    if (S_ISDIR(status.st_mode)) return FalseWithErrno(path, EISDIR, error);
    if (!S_ISREG(status.st_mode)) {
      target->kind = OutputTarget::kDirect;
      return true;
    }
    // Replacing a file must not get round its write protection; the check
    // asks the kernel, so that root may still write what root may write.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      return FalseWithErrno(path, errno, error);
    }
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return FalseWithErrno(path, errno, error);
    target->kind = OutputTarget::kReplacedFile;
    target->file = resolved;
    target->exists = true;
    target->mode = status.st_mode & 07777;
    target->owner = status.st_uid;
    target->group = status.st_gid;
  } else {
    if (errno != ENOENT) return FalseWithErrno(path, errno, error);
    if (path.back() == '/') return FalseWithErrno(path, EISDIR, error);
    struct stat link_status;
    target->kind = OutputTarget::kReplacedFile;
    target->file = path;
    if (lstat(path.c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode) &&
        !DanglingLinkTarget(path, &target->file)) {
      return FalseWithErrno(path, ENOENT, error);
    }
  }
  target->folder = FolderOf(target->file);
  return FolderAcceptsNewFiles(path, target->folder, error);
}
