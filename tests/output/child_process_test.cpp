// The tests' own helper for running a piece in a child process.

#include "tests/support/child_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// What the test printed before the child starts reaches standard output
// once, also when the child writes and flushes it (as a pipe's buffer would
// otherwise be copied into the child).
TEST(InChild, WhatWasPrintedBeforeIsPrintedOnce) {
  TempDir dir;
  const std::string captured = dir / "out.txt";
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  ASSERT_NE(std::freopen(captured.c_str(), "w", stdout), nullptr);
  std::printf("before ");  // a file is fully buffered: this waits in the buffer
  const int status = InChild([] {
    std::printf("child ");
    return std::fflush(stdout) == 0 ? 0 : 1;
  });
  std::printf("after\n");
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(captured), "before child after\n");
}

}  // namespace
