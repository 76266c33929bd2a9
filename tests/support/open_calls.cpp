/*
 * Replaces the C library's four open calls and sends them all through OpenCalled, so a preloaded
 * library handles opens in one place.
 */
#include "tests/support/open_calls.h"

#include <fcntl.h>

#include <cstdarg>

namespace {

// The mode is read only when the flags say the caller passed one, since reading an absent argument
// is undefined. O_TMPFILE shares a bit with O_DIRECTORY, so the whole mask is compared: opening a
// folder with O_DIRECTORY alone gives 0.
mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

}  // namespace

extern "C" {

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenCalled("openat", folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenCalled("openat64", folder, path, flags, mode);
}

// With AT_FDCWD, openat resolves a relative path from the current folder, just as open does.
int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenCalled("openat", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenCalled("openat64", AT_FDCWD, path, flags, mode);
}

}  // extern "C"
