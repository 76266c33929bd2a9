#include "output/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "output/output_error.h"
#include "output/output_target.h"
#include "output/removal_on_signal.h"

namespace {

// Runs write_content and flushes; on failure *error_number holds the reason.
bool WriteAndFlush(std::FILE* out, const std::function<bool(std::FILE* out)>& write_content,
                   int* error_number) {
  errno = 0;
  const bool written = write_content(out) && std::fflush(out) == 0 && std::ferror(out) == 0;
  *error_number = errno;
  return written;
}

// Never reopened: opening /dev/stdout again would truncate a log that stdout
// appends to, and would lose what was printed before.
bool WriteStandardOutput(const std::string& path,
                         const std::function<bool(std::FILE* out)>& write_content,
                         std::string* error) {
  int error_number = 0;
  return WriteAndFlush(stdout, write_content, &error_number) ||
         FalseWithErrno(path, error_number, error);
}

// A device or a FIFO has no file of ours to swap in.
bool WriteDirectly(const std::string& path,
                   const std::function<bool(std::FILE* out)>& write_content, std::string* error) {
  std::FILE* out = std::fopen(path.c_str(), "we");
  if (out == nullptr) return FalseWithErrno(path, errno, error);
  int error_number = 0;
  bool written = false;
  try {
    written = WriteAndFlush(out, write_content, &error_number);
  } catch (...) {
    std::fclose(out);
    throw;
  }
  if (std::fclose(out) != 0 && written) {
    written = false;
    error_number = errno;
  }
  return written || FalseWithErrno(path, error_number, error);
}

// SIGTERM and SIGINT wait while a temporary gets its name and its removal is
// registered, so that a stop between the two cannot leave it behind.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGINT);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

std::string TemporaryName(const std::string& folder, int attempt) {
  return folder + "/.replace." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
}

// The file the new content goes to, in the folder of the file it replaces.
// Where the file system allows it has no name until it is complete, so that
// a killed run leaves nothing; otherwise its name is removed on SIGTERM and
// SIGINT.
struct Temporary {
  int fd = -1;
  std::string name;  // empty while unnamed
};

// Gives the temporary a fresh name in folder, by linking the unnamed file
// (link_from set) or by creating a new named one.
bool NameTemporary(const std::string& folder, const char* link_from, Temporary* temporary) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string name = TemporaryName(folder, attempt);
    SignalsHeld held;
    if (link_from != nullptr) {
      if (linkat(AT_FDCWD, link_from, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) continue;
        return false;
      }
    } else {
      temporary->fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (temporary->fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
    }
    if (!RemoveOnSignal(name)) {
      unlink(name.c_str());
      errno = ENAMETOOLONG;
      return false;
    }
    temporary->name = name;
    return true;
  }
  errno = EEXIST;
  return false;
}

bool OpenTemporary(const OutputTarget& target, Temporary* temporary) {
  temporary->fd = open(target.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (temporary->fd < 0) {
    // File systems without unnamed files get a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    if (!NameTemporary(target.folder, nullptr, temporary)) return false;
  }
  if (target.exists) {
    // The replacement keeps the owner (where we may give it) and the
    // permission bits of the file it replaces.
    if (fchown(temporary->fd, target.owner, target.group) != 0) {
      // Not ours to give: the file becomes the writer's, as a new one would.
    }
    if (fchmod(temporary->fd, target.mode) != 0) return false;
  }
  return true;
}

std::string FdName(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Moves the complete temporary over the file. A new file that is still
// missing gets the unnamed temporary linked straight in as itself.
bool PutInPlace(const OutputTarget& target, Temporary* temporary) {
  if (temporary->name.empty()) {
    const std::string unnamed = FdName(temporary->fd);
    if (!target.exists &&
        linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, target.file.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (!NameTemporary(target.folder, unnamed.c_str(), temporary)) return false;
  }
  return std::rename(temporary->name.c_str(), target.file.c_str()) == 0;
}

// The rename is part of the folder; it survives a crash only once the folder
// is synced too. A failure here leaves the complete file in place, so it is
// not reported.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

bool WriteThroughTemporary(const std::string& path, const OutputTarget& target,
                           const std::function<bool(std::FILE* out)>& write_content,
                           std::string* error) {
  Temporary temporary;
  if (!OpenTemporary(target, &temporary)) {
    const int error_number = errno;
    if (temporary.fd >= 0) close(temporary.fd);
    if (!temporary.name.empty()) unlink(temporary.name.c_str());
    ForgetRemovalOnSignal();
    return FalseWithErrno(path, error_number, error);
  }
  std::FILE* out = fdopen(temporary.fd, "w");
  int error_number = errno;
  // Closes the temporary and drops it unless it is in place.
  const auto release = [&temporary, out](bool in_place) {
    if (out != nullptr) {
      std::fclose(out);
    } else {
      close(temporary.fd);
    }
    if (!in_place && !temporary.name.empty()) unlink(temporary.name.c_str());
    ForgetRemovalOnSignal();
  };
  bool written = false;
  try {
    written = out != nullptr && WriteAndFlush(out, write_content, &error_number);
  } catch (...) {
    // A content writer that throws leaves nothing behind; its exception goes on.
    release(false);
    throw;
  }
  if (written && fsync(temporary.fd) != 0) {
    written = false;
    error_number = errno;
  }
  if (written && !PutInPlace(target, &temporary)) {
    written = false;
    error_number = errno;
  }
  // Everything is flushed and synced, so closing cannot lose content.
  release(written);
  if (!written) return FalseWithErrno(path, error_number, error);
  SyncFolder(target.folder);
  return true;
}

// Copies what was written to scratch (from its start) to out.
bool CopyToStream(int scratch, std::FILE* out) {
  if (lseek(scratch, 0, SEEK_SET) != 0) return false;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(scratch, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) return false;
    if (std::fwrite(buffer, 1, static_cast<std::size_t>(got), out) !=
        static_cast<std::size_t>(got)) {
      return false;
    }
  }
}

}  // namespace

bool CanReplaceFile(const std::string& path, std::string* error) {
  OutputTarget target;
  return ResolveOutputTarget(path, &target, error);
}

bool ReplaceFile(const std::string& path, const std::function<bool(std::FILE* out)>& write_content,
                 std::string* error) {
  OutputTarget target;
  if (!ResolveOutputTarget(path, &target, error)) return false;
  switch (target.kind) {
    case OutputTarget::kStandardOutput:
      return WriteStandardOutput(path, write_content, error);
    case OutputTarget::kDirect:
      return WriteDirectly(path, write_content, error);
    case OutputTarget::kReplacedFile:
      return WriteThroughTemporary(path, target, write_content, error);
  }
  return false;
}

bool ReplaceFileByName(const std::string& path,
                       const std::function<bool(const std::string& name)>& write_named,
                       std::string* error) {
  // The library writes to a scratch file in memory, by its name under /proc;
  // its bytes then take the way of any other content, standard output and
  // devices included.
  return ReplaceFile(
      path,
      [&write_named](std::FILE* out) {
        const int scratch = memfd_create("output", MFD_CLOEXEC);
        if (scratch < 0) return false;
        const bool written = write_named(FdName(scratch)) && CopyToStream(scratch, out);
        const int error_number = errno;
        close(scratch);
        errno = error_number;
        return written;
      },
      error);
}
