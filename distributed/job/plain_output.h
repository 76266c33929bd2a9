#pragma once
// Open MPI hands each process a pseudo-terminal of its own as standard
// output, whatever mpirun's own output is (a file, a pipe or a terminal).
// The programs would take it for a user's terminal and escape what they print
// there, so that a log file of a job would differ from classify's output.
// While a PlainOutput lives, standard output is a pipe instead, whose bytes a
// thread copies unchanged to that pseudo-terminal.

#include <thread>

class PlainOutput {
 public:
  // Does nothing unless standard output is a terminal other than the
  // process's controlling terminal (a process started on a user's terminal
  // keeps it).
  PlainOutput();
  // Flushes what was printed, puts the terminal back as standard output and
  // waits until the copy is done.
  ~PlainOutput();
  PlainOutput(const PlainOutput&) = delete;
  PlainOutput& operator=(const PlainOutput&) = delete;

 private:
  int terminal_ = -1;  // the pseudo-terminal, while the pipe stands in for it
  std::thread copier_;
};
