#pragma once
// Runs a built program with standard error on a pseudo-terminal, the way a
// user at a terminal sees it.

#include <pty.h>
#include <termios.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

enum class OutputTo { kFile, kSameTerminal };

// As RunProgram, but standard error (and standard output too, with
// kSameTerminal; then run.err holds both, as the terminal got them) is a
// pseudo-terminal in raw mode, so the bytes arrive exactly as written.
inline ProgramRun RunProgramOnTerminal(const std::string& program,
                                       const std::vector<std::string>& args,
                                       const std::string& working_dir, OutputTo output) {
  ProgramRun run;
  int terminal = -1;
  int program_side = -1;
  if (openpty(&terminal, &program_side, nullptr, nullptr, nullptr) != 0) return run;
  termios raw;
  tcgetattr(program_side, &raw);
  cfmakeraw(&raw);
  tcsetattr(program_side, TCSANOW, &raw);
  char out_name[] = "/tmp/run_program_out_XXXXXX";
  const int out_fd = mkstemp(out_name);
  if (out_fd < 0) return run;
  unlink(out_name);

  std::vector<std::string> owned = test_support::ArgumentsOf(program, args);
  std::vector<char*> argv = test_support::ArgvOf(owned);

  const pid_t pid = fork();
  if (pid == 0) {
    test_support::WithDefaultSignals();
    close(terminal);
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(output == OutputTo::kFile ? out_fd : program_side, 1);
    dup2(program_side, 2);
    close(program_side);
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(program_side);
  // Read while the program runs, so that it never waits on a full terminal;
  // reading ends once its last copy of the terminal is closed.
  run.err = test_support::ReadAll(terminal);
  close(terminal);
  run.status = test_support::WaitForExit(pid);
  lseek(out_fd, 0, SEEK_SET);
  run.out = test_support::ReadAll(out_fd);
  close(out_fd);
  return run;
}
