// Loaded into a program with LD_PRELOAD: holds a run at a known point, so
// that a test can act on it there whatever the machine's load. The first
// open of a path that ends in HOLD_ON_OPEN creates the file HOLD_MARK and
// waits while that file exists before it opens; the test releases the run by
// removing the file. The wait ends on its own after a minute, so that a run
// which should have been stopped there finishes, and its test fails, instead
// of hanging.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tests/support/open_calls.h"

namespace {

constexpr int kMostWaits = 6000;  // of 10 ms: a minute
std::atomic<bool> held{false};

bool EndsWith(const char* text, const char* end) {
  const std::size_t text_length = std::strlen(text);
  const std::size_t end_length = std::strlen(end);
  return end_length <= text_length && std::strcmp(text + text_length - end_length, end) == 0;
}

void HoldIfAsked(OpenAt real, const char* path) {
  const char* end = std::getenv("HOLD_ON_OPEN");
  const char* mark = std::getenv("HOLD_MARK");
  if (end == nullptr || mark == nullptr || path == nullptr || !EndsWith(path, end)) return;
  if (held.exchange(true)) return;
  const int saved_errno = errno;
  const int fd = real(AT_FDCWD, mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    close(fd);
    const struct timespec pause = {0, 10 * 1000 * 1000};
    for (int wait = 0; wait < kMostWaits && access(mark, F_OK) == 0; ++wait) {
      nanosleep(&pause, nullptr);
    }
  }
  errno = saved_errno;
}

}  // namespace

int OpenCalled(const char* name, int folder, const char* path, int flags, mode_t mode) {
  const auto real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, name));
  HoldIfAsked(real, path);
  return real(folder, path, flags, mode);
}

extern "C" {

// What an open with flags unknown when compiling calls in a build with
// checked copies (_FORTIFY_SOURCE): flags without O_CREAT, so no mode.
int __open_2(const char* path, int flags) {
  return OpenCalled("openat", AT_FDCWD, path, flags, 0);
}

int __open64_2(const char* path, int flags) {
  return OpenCalled("openat64", AT_FDCWD, path, flags, 0);
}

}  // extern "C"
