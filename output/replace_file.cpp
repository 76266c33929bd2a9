#include "output/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "output/output_error.h"
#include "output/output_target.h"
#include "output/owned_fd.h"
#include "output/removal_on_signal.h"
#include "files/temporary_folder.h"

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
// appends to, and would lose what was printed before. The same holds for
// standard error.
bool WriteStandardStream(std::FILE* stream, const std::string& path,
                         const std::function<bool(std::FILE* out)>& write_content,
                         std::string* error) {
  int error_number = 0;
  return WriteAndFlush(stream, write_content, &error_number) ||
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

// The signals that remove a named temporary wait while it gets its name and
// its removal is registered, so that a stop between the two cannot leave it
// behind.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    AddStoppingSignals(&held);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "host";
  return name;
}

// ".<kind>.<host>.<pid>." for this process; a number and ".tmp" follow.
std::string TemporaryPrefix(const char* kind) {
  return std::string(".") + kind + "." + HostName() + "." + std::to_string(getpid()) + ".";
}

// Removes the temporaries of kind in the folder that a process of this host
// left when it was killed (SIGKILL, a crash, power loss): their process is
// gone. A live process's, and another host's (a shared folder), stay.
void RemoveLeftTemporariesOf(int folder_fd, const char* kind) {
  const std::string start = std::string(".") + kind + "." + HostName() + ".";
  const int listed_fd = openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed_fd < 0) return;
  DIR* folder = fdopendir(listed_fd);
  if (folder == nullptr) {
    close(listed_fd);
    return;
  }
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.size() <= start.size() + 4 || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0) {
      continue;
    }
    // "<pid>.<number>" between the start and ".tmp".
    const std::string middle = name.substr(start.size(), name.size() - start.size() - 4);
    const std::size_t dot = middle.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 9 ||
        middle.find_first_not_of("0123456789.") != std::string::npos ||
        middle.find('.', dot + 1) != std::string::npos) {
      continue;
    }
    const long pid = std::strtol(middle.substr(0, dot).c_str(), nullptr, 10);
    if (pid <= 0 || pid == getpid()) continue;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      unlinkat(folder_fd, name.c_str(), 0);
    }
  }
  closedir(folder);
}

void RemoveLeftTemporaries(int folder_fd) {
  RemoveLeftTemporariesOf(folder_fd, "replace");
  RemoveLeftTemporariesOf(folder_fd, "scratch");
}

// Makes a fresh name in the folder open as folder_fd with make (false with
// errno set when it could not; EEXIST tries the next name) and registers it
// for removal on a stopping signal.
bool MakeNamed(int folder_fd, const char* kind,
               const std::function<bool(const std::string& name)>& make, std::string* made) {
  const std::string prefix = TemporaryPrefix(kind);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string name = prefix + std::to_string(attempt) + ".tmp";
    SignalsHeld held;
    if (!make(name)) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (!RemoveOnSignal(folder_fd, name)) {
      unlinkat(folder_fd, name.c_str(), 0);
      errno = ENAMETOOLONG;
      return false;
    }
    *made = name;
    return true;
  }
  errno = EEXIST;
  return false;
}

bool CreateNamed(int folder_fd, const char* kind, OwnedFd* fd, std::string* made) {
  return MakeNamed(
      folder_fd, kind,
      [folder_fd, fd](const std::string& name) {
        fd->Reset(openat(folder_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        return fd->valid();
      },
      made);
}

// The name under /proc that reopens or links the open file fd, where /proc
// is mounted; empty where it is not.
std::string ProcName(int fd) {
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  struct stat by_name;
  struct stat open_file;
  if (stat(name.c_str(), &by_name) != 0 || fstat(fd, &open_file) != 0) return "";
  return by_name.st_dev == open_file.st_dev && by_name.st_ino == open_file.st_ino ? name : "";
}

// The file the new content goes to, in the folder of the file it replaces.
// Where the file system allows it, it has no name until it is complete, so
// that a killed run leaves nothing; it then gets one through its name under
// /proc or, without /proc, by its descriptor (AT_EMPTY_PATH, where the kernel
// permits it). Otherwise it is created with a name, which a stopping signal
// removes.
struct Temporary {
  OwnedFd fd;
  std::string name;       // empty while unnamed
  std::string proc_name;  // for an unnamed one: its name under /proc, or empty
};

// Links the unnamed temporary into the folder as name.
bool LinkUnnamed(const OutputTarget& target, const Temporary& temporary, const std::string& name) {
  if (!temporary.proc_name.empty()) {
    return linkat(AT_FDCWD, temporary.proc_name.c_str(), target.folder.get(), name.c_str(),
                  AT_SYMLINK_FOLLOW) == 0;
  }
  return linkat(temporary.fd.get(), "", target.folder.get(), name.c_str(), AT_EMPTY_PATH) == 0;
}

bool NameUnnamed(const OutputTarget& target, Temporary* temporary) {
  return MakeNamed(
      target.folder.get(), "replace",
      [&](const std::string& name) { return LinkUnnamed(target, *temporary, name); },
      &temporary->name);
}

// Whether an unnamed temporary can get a name at the end: through /proc, or
// else by its descriptor. The kernel lets an unnamed file be linked only
// once, so the latter is tried on a second unnamed file, linked under a name
// that is removed at once.
bool UnnamedCanBeNamed(const OutputTarget& target, Temporary* temporary) {
  temporary->proc_name = ProcName(temporary->fd.get());
  if (!temporary->proc_name.empty()) return true;
  Temporary probe;
  probe.fd.Reset(openat(target.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (!probe.fd.valid() || !NameUnnamed(target, &probe)) return false;
  unlinkat(target.folder.get(), probe.name.c_str(), 0);
  ForgetRemovalOnSignal(target.folder.get(), probe.name);
  return true;
}

bool OpenTemporary(const OutputTarget& target, Temporary* temporary) {
  temporary->fd.Reset(openat(target.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (!temporary->fd.valid()) {
    // File systems without unnamed files get a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  } else if (!UnnamedCanBeNamed(target, temporary)) {
    temporary->fd.Reset();
  }
  if (!temporary->fd.valid() &&
      !CreateNamed(target.folder.get(), "replace", &temporary->fd, &temporary->name)) {
    return false;
  }
  if (target.exists) {
    // The replacement keeps the owner (where we may give it) and the
    // permission bits of the file it replaces.
    if (fchown(temporary->fd.get(), target.owner, target.group) != 0) {
      // Not ours to give: the file becomes the writer's, as a new one would.
    }
    if (fchmod(temporary->fd.get(), target.mode) != 0) return false;
  }
  return true;
}

// Moves the complete temporary over the file. A new file that is still
// missing gets the unnamed temporary linked straight in as itself.
bool PutInPlace(const OutputTarget& target, Temporary* temporary) {
  if (temporary->name.empty()) {
    if (!target.exists && LinkUnnamed(target, *temporary, target.name)) return true;
    if (!NameUnnamed(target, temporary)) return false;
  }
  return renameat(target.folder.get(), temporary->name.c_str(), target.folder.get(),
                  target.name.c_str()) == 0;
}

// The rename is part of the folder; it survives a crash only once the folder
// is synced too. A failure here leaves the complete file in place, so it is
// not reported.
void SyncFolder(const OutputTarget& target) {
  const OwnedFd folder(openat(target.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) (void)fsync(folder.get());
}

bool WriteThroughTemporary(const std::string& path, const OutputTarget& target,
                           const std::function<bool(std::FILE* out)>& write_content,
                           std::string* error) {
  RemoveLeftTemporaries(target.folder.get());
  Temporary temporary;
  // Drops the temporary's name unless it is in place.
  const auto forget_name = [&target, &temporary](bool in_place) {
    if (temporary.name.empty()) return;
    if (!in_place) unlinkat(target.folder.get(), temporary.name.c_str(), 0);
    ForgetRemovalOnSignal(target.folder.get(), temporary.name);
  };
  if (!OpenTemporary(target, &temporary)) {
    const int error_number = errno;
    forget_name(false);
    return FalseWithErrno(path, error_number, error);
  }
  // The stream writes through a copy of the descriptor; the temporary keeps
  // its own for the sync and for linking by descriptor.
  const int copy = dup(temporary.fd.get());
  std::FILE* out = copy >= 0 ? fdopen(copy, "w") : nullptr;
  int error_number = errno;
  if (out == nullptr && copy >= 0) close(copy);
  const auto release = [&](bool in_place) {
    if (out != nullptr) std::fclose(out);
    temporary.fd.Reset();
    forget_name(in_place);
  };
  bool written = false;
  try {
    written = out != nullptr && WriteAndFlush(out, write_content, &error_number);
  } catch (...) {
    // A content writer that throws leaves nothing behind; its exception goes on.
    release(false);
    throw;
  }
  if (written && fsync(temporary.fd.get()) != 0) {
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
  SyncFolder(target);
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

// A file that a library writes by its name, whose bytes then go the way of
// any other content: in memory, named through /proc; without /proc, a named
// file beside the output (or in the temporary folder for standard output and
// error), removed when done and on a stopping signal.
class Scratch {
 public:
  explicit Scratch(const OutputTarget& target) {
    fd_.Reset(memfd_create("output", MFD_CLOEXEC));
    if (fd_.valid()) name_for_library_ = ProcName(fd_.get());
    if (!name_for_library_.empty()) return;
    std::string folder_path = target.folder_path;
    if (target.kind == OutputTarget::kReplacedFile) {
      folder_fd_ = target.folder.get();
    } else {
      folder_path = TemporaryFolder();
      own_folder_.Reset(open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      folder_fd_ = own_folder_.get();
    }
    if (folder_fd_ >= 0 && CreateNamed(folder_fd_, "scratch", &fd_, &name_)) {
      name_for_library_ = folder_path + "/" + name_;
    } else {
      fd_.Reset();
    }
  }
  ~Scratch() {
    if (name_.empty()) return;
    const int error_number = errno;  // the reason of a failed write goes on
    unlinkat(folder_fd_, name_.c_str(), 0);
    ForgetRemovalOnSignal(folder_fd_, name_);
    errno = error_number;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  int fd() const { return fd_.get(); }
  // Empty when no scratch file could be made.
  const std::string& name_for_library() const { return name_for_library_; }

 private:
  OwnedFd own_folder_;
  int folder_fd_ = -1;
  OwnedFd fd_;
  std::string name_;  // in the folder, for a named one
  std::string name_for_library_;
};

bool Write(const std::string& path, const OutputTarget& target,
           const std::function<bool(std::FILE* out)>& write_content, std::string* error) {
  switch (target.kind) {
    case OutputTarget::kStandardOutput:
      return WriteStandardStream(stdout, path, write_content, error);
    case OutputTarget::kStandardError:
      return WriteStandardStream(stderr, path, write_content, error);
    case OutputTarget::kDirect:
      return WriteDirectly(path, write_content, error);
    case OutputTarget::kReplacedFile:
      return WriteThroughTemporary(path, target, write_content, error);
  }
  return false;
}

}  // namespace

bool CanReplaceFile(const std::string& path, std::string* error) {
  OutputTarget target;
  return ResolveOutputTarget(path, &target, error);
}

bool IsStandardOutput(const std::string& path) {
  OutputTarget target;
  return ResolveOutputTarget(path, &target, nullptr) &&
         target.kind == OutputTarget::kStandardOutput;
}

bool ReplaceFile(const std::string& path, const std::function<bool(std::FILE* out)>& write_content,
                 std::string* error) {
  OutputTarget target;
  return ResolveOutputTarget(path, &target, error) && Write(path, target, write_content, error);
}

bool ReplaceFileByName(const std::string& path,
                       const std::function<bool(const std::string& name)>& write_named,
                       std::string* error) {
  OutputTarget target;
  if (!ResolveOutputTarget(path, &target, error)) return false;
  return Write(
      path, target,
      [&write_named, &target](std::FILE* out) {
        const Scratch scratch(target);
        if (scratch.name_for_library().empty()) return false;
        return write_named(scratch.name_for_library()) && CopyToStream(scratch.fd(), out);
      },
      error);
}
