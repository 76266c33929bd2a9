/*
 * Keeps one text on standard error up to date: Count sets a step, Advance calls Look once per
 * step, and Look lets Draw write only when enough time has passed.
 */
#include "messages/progress_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Redraws closer together than this only flicker.
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

bool SameTerminal(int a, int b) {
  struct stat first, second;
  return isatty(a) == 1 && isatty(b) == 1 && fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
         first.st_rdev == second.st_rdev;
}

}  // namespace

ProgressLine::ProgressLine()
    : shown_(isatty(STDERR_FILENO) == 1),
      shares_with_output_(shown_ && SameTerminal(STDOUT_FILENO, STDERR_FILENO)) {}

ProgressLine::~ProgressLine() {
  Clear();
}

void ProgressLine::Count(std::string what, std::size_t total) {
  what_ = std::move(what);
  total_ = total;
  done_ = 0;
  // A total of 1000 gives a step of 10; 50 would give 0, so it becomes 1.
  step_ = total / 100 > 0 ? total / 100 : 1;
  next_look_ = shown_ ? step_ : static_cast<std::size_t>(-1);
  Draw(what_ + " 0 / " + std::to_string(total_));
}

void ProgressLine::Look() {
  // Moved on before the clock test, so a look that comes too early waits a whole step for the
  // next.
  next_look_ = done_ + step_;
  if (Clock::now() - last_draw_ < kRedrawInterval) return;
  Draw(what_ + " " + std::to_string(done_) + " / " + std::to_string(total_));
}

void ProgressLine::Say(const std::string& text) {
  // Keeps Advance from drawing over this text until the next Count.
  next_look_ = static_cast<std::size_t>(-1);
  Draw(text);
}

void ProgressLine::Draw(const std::string& text) {
  if (!shown_) return;
  // Clearing to the end of the line removes what a longer text left.
  const std::string line = "\r" + text + "\033[K";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  drawn_ = true;
  last_draw_ = Clock::now();
}

void ProgressLine::Clear() {
  if (!drawn_) return;
  drawn_ = false;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}
