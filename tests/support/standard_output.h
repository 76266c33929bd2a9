#pragma once
// What the test process itself writes to its standard output, caught in one
// of two ways, each for its reason (given at each).

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/support/run_program.h"

// Where StandardOutputOf points descriptor 1 while body runs.
enum class CaptureTo {
  kFile,
  // A pseudo-terminal in raw mode, so that the bytes arrive as written: for
  // code that asks whether its output is a terminal (names are escaped only
  // there). body must write less than the terminal holds (some kilobytes):
  // nothing reads it before body returns.
  kTerminal,
};

// What body writes to standard output: std::cout, C's stdout (LIBLINEAR
// prints through it) and direct writes alike, in the order written, since
// descriptor 1 itself is redirected. For the same reason anything gtest
// prints while body runs (a failed assertion's message) is caught too, so
// body should hold no assertions.
inline std::string StandardOutputOf(const std::function<void()>& body,
                                    CaptureTo target = CaptureTo::kFile) {
  int reading_side = -1;
  int writing_side = -1;
  if (target == CaptureTo::kTerminal) {
    if (openpty(&reading_side, &writing_side, nullptr, nullptr, nullptr) != 0) {
      return "(no terminal)";
    }
    termios raw;
    tcgetattr(writing_side, &raw);
    cfmakeraw(&raw);
    tcsetattr(writing_side, TCSANOW, &raw);
  } else {
    char name[] = "/tmp/standard_output_XXXXXX";
    writing_side = mkstemp(name);
    if (writing_side < 0) return "(no capture)";
    unlink(name);
    reading_side = dup(writing_side);
  }
  std::cout.flush();
  std::fflush(stdout);
  const int saved = dup(1);
  dup2(writing_side, 1);
  body();
  std::cout.flush();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  // With the writing side closed, a terminal's reading ends after the last
  // byte written; a file is read from its start.
  close(writing_side);
  if (target == CaptureTo::kFile) lseek(reading_side, 0, SEEK_SET);
  const std::string text = test_support::ReadAll(reading_side);
  close(reading_side);
  return text;
}

// Sends std::cout, and only std::cout, to a string while alive. For code
// that prints through std::cout alone (the extraction and the BMP layer),
// over a stretch of a test that checks as it goes: gtest writes its own
// messages through C's stdout, which this leaves alone, so a failure inside
// the stretch is still shown.
class CoutCapture {
 public:
  CoutCapture() : previous_(std::cout.rdbuf(text_.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(previous_); }
  CoutCapture(const CoutCapture&) = delete;
  CoutCapture& operator=(const CoutCapture&) = delete;
  std::string Text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* previous_;
};
