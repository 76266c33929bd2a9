#pragma once
// Runs a piece of a test in a child process: for changes that must not touch
// the test itself (another user, another standard output, a signal).

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>

#include "tests/support/run_program.h"

// The user and group that tests act as when they need one without rights.
constexpr uid_t kNobody = 65534;

// For a child that is ended by a signal whose default action dumps core
// (SIGQUIT): no core file is left in the test's folder.
inline void WithoutCoreDumps() {
  const struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// Runs body in a forked child and returns its result as the child's exit
// status, or 128 + the signal number that ended it. With as_nobody the child
// first drops to kNobody (which needs root).
inline int InChild(const std::function<int()>& body, bool as_nobody = false) {
  // What the test printed so far goes out now: otherwise the child's copy of
  // the buffers could print it a second time.
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (as_nobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(125);
    }
    _exit(body());
  }
  return test_support::WaitForExit(child);
}
