#pragma once
// A mount namespace of the test's own, for what a machine without /proc or
// with a bind-mounted file does: changes made there reach no other process.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/child_process.h"

namespace test_support {

// Writes text to the file at path, which exists unless create is set.
inline bool WriteText(const char* path, const std::string& text, bool create = false) {
  const int fd = open(path, O_WRONLY | (create ? O_CREAT | O_TRUNC : 0), 0644);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

}  // namespace test_support

// Moves the calling process (a child of the test) into a mount namespace of
// its own whose mounts no other process sees; a user without root's rights
// gets a user namespace in which it is root. False where the machine allows
// neither.
inline bool EnterOwnMountNamespace() {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t user = geteuid();
    const gid_t group = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (!test_support::WriteText("/proc/self/setgroups", "deny") ||
        !test_support::WriteText("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
        !test_support::WriteText("/proc/self/gid_map", "0 " + std::to_string(group) + " 1")) {
      return false;
    }
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The same, then an empty folder in place of /proc: a chroot or a minimal
// container without /proc mounted.
inline bool EnterMountNamespaceWithoutProc() {
  return EnterOwnMountNamespace() && mount("none", "/proc", "tmpfs", 0, nullptr) == 0 &&
         access("/proc/self", F_OK) != 0;
}

// Whether this machine lets a test make a namespace without /proc. Where it
// does not, such a test is skipped, except under CI=true, where it fails.
inline bool MountNamespacesAllowed() {
  return InChild([] { return EnterMountNamespaceWithoutProc() ? 0 : 1; }) == 0;
}
inline bool SkipWithoutNamespaces() {
  const char* ci = std::getenv("CI");
  return !MountNamespacesAllowed() && !(ci != nullptr && std::strcmp(ci, "true") == 0);
}
