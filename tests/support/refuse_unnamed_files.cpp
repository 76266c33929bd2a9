// Loaded into a program with LD_PRELOAD: a file system without unnamed files.
// Every open with O_TMPFILE fails as such a file system makes it fail, so the
// program takes its named temporary instead. With RAISE_ON_NAMED_FILE set to a
// signal number, that signal is raised as soon as a file is created with
// O_EXCL (as named temporaries are): the moment a stop is most likely to
// leave one behind.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>

#include "tests/support/open_calls.h"

namespace {

int Opened(int fd, int flags) {
  if (fd >= 0 && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
    const char* signal_number = std::getenv("RAISE_ON_NAMED_FILE");
    if (signal_number != nullptr) raise(std::atoi(signal_number));
  }
  return fd;
}

int Refused() {
  errno = EOPNOTSUPP;
  return -1;
}

}  // namespace

int OpenCalled(const char* name, int folder, const char* path, int flags, mode_t mode) {
  const auto real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, name));
  if ((flags & O_TMPFILE) == O_TMPFILE) return Refused();
  return Opened(real(folder, path, flags, mode), flags);
}
