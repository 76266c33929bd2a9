#include "distributed/job/plain_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>

namespace {

// Standard output is a terminal, but not the one the process was started on.
bool OutputIsAForeignTerminal() {
  if (isatty(STDOUT_FILENO) != 1) return false;
  struct stat output;
  if (fstat(STDOUT_FILENO, &output) != 0) return false;
  const int own = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (own < 0) return true;  // no controlling terminal at all
  struct stat controlling;
  const bool same = fstat(own, &controlling) == 0 && controlling.st_rdev == output.st_rdev;
  close(own);
  return !same;
}

void CopyAll(int from, int to) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = read(from, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, chunk + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return;  // the terminal is gone: nothing more can reach it
      done += put;
    }
  }
}

}  // namespace

PlainOutput::PlainOutput() {
  if (!OutputIsAForeignTerminal()) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const int terminal = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (terminal < 0) {
    close(ends[0]);
    close(ends[1]);
    return;
  }
  try {
    copier_ = std::thread([from = ends[0], terminal] {
      CopyAll(from, terminal);
      close(from);
    });
  } catch (const std::system_error&) {
    close(ends[0]);
    close(ends[1]);
    close(terminal);
    return;
  }
  std::cout.flush();
  std::fflush(stdout);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
  terminal_ = terminal;
}

PlainOutput::~PlainOutput() {
  if (terminal_ < 0) return;
  std::cout.flush();
  std::fflush(stdout);
  // The pipe's last writing end goes; the copier then meets its end.
  dup2(terminal_, STDOUT_FILENO);
  copier_.join();
  close(terminal_);
}
