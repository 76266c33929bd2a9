#pragma once
// Runs a built program and captures what it wrote and how it ended.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, or 128 + signal number when killed
};

namespace test_support {

inline std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

// The program path and its arguments, and the argv that execv takes of them
// (pointing into the strings).
inline std::vector<std::string> ArgumentsOf(const std::string& program,
                                            const std::vector<std::string>& args) {
  std::vector<std::string> owned{program};
  owned.insert(owned.end(), args.begin(), args.end());
  return owned;
}
inline std::vector<char*> ArgvOf(std::vector<std::string>& owned) {
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// The child's exit status, or 128 + the signal number that ended it; -1 when
// there was no child to wait for.
inline int WaitForExit(pid_t pid) {
  int wait_status = 0;
  if (pid <= 0 || waitpid(pid, &wait_status, 0) != pid) return -1;
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : -1;
}

// In a child about to exec: every signal's default action and none blocked,
// whatever the tests' own caller set. A job started in the background
// ignores SIGINT, and a program keeps what its caller ignores, as it should.
inline void WithDefaultSignals() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    signal(signal_number, SIG_DFL);  // fails harmlessly for SIGKILL and SIGSTOP
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Starts program with args (argv[0] is the program path) in working_dir
// (empty: the current one), with the default signal actions, standard input
// from /dev/null and standard output and error to out_fd and err_fd (-1:
// the test's own). before_exec, when given, runs in the child just before
// the program starts (to close a descriptor, ignore a signal, set a limit or
// an environment variable); the child ends with status 125 when it gives
// false. The child's pid, or -1.
inline pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                          int out_fd, int err_fd, const std::string& working_dir = "",
                          const std::function<bool()>& before_exec = {}) {
  std::vector<std::string> owned = ArgumentsOf(program, args);
  std::vector<char*> argv = ArgvOf(owned);
  const pid_t pid = fork();
  if (pid == 0) {
    WithDefaultSignals();
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    if (out_fd >= 0) dup2(out_fd, 1);
    if (err_fd >= 0) dup2(err_fd, 2);
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) _exit(126);
    if (before_exec && !before_exec()) _exit(125);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

}  // namespace test_support

// Runs program as StartProgram starts it and captures what it wrote and how
// it ended. Output goes through files so that large outputs cannot block the
// child.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& working_dir = "",
                             const std::function<bool()>& before_exec = {}) {
  char out_name[] = "/tmp/run_program_out_XXXXXX";
  char err_name[] = "/tmp/run_program_err_XXXXXX";
  int out_fd = mkstemp(out_name);
  int err_fd = mkstemp(err_name);
  ProgramRun run;
  if (out_fd < 0 || err_fd < 0) return run;
  unlink(out_name);
  unlink(err_name);

  const pid_t pid =
      test_support::StartProgram(program, args, out_fd, err_fd, working_dir, before_exec);
  run.status = test_support::WaitForExit(pid);
  lseek(out_fd, 0, SEEK_SET);
  lseek(err_fd, 0, SEEK_SET);
  run.out = test_support::ReadAll(out_fd);
  run.err = test_support::ReadAll(err_fd);
  close(out_fd);
  close(err_fd);
  return run;
}
