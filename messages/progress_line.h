#pragma once
// A line on standard error that tells how far a long run is: redrawn in place
// ("\r" and the text) and cleared when done, so that nothing of it stays.
// Only a terminal gets it. Whatever prints on standard output clears it first
// when standard output reaches the same terminal, so that the terminal shows
// whole lines.

#include <chrono>
#include <cstddef>
#include <string>

class ProgressLine {
 public:
  // Draws when standard error is a terminal, else never.
  ProgressLine();
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Starts a count shown as "<what> <done> / <total>", drawn now with 0 done.
  void Count(std::string what, std::size_t total);

  // One more done. Cheap: the clock is looked at only every ~1% of the
  // total, and the line redrawn at most a few times a second.
  void Advance() {
    if (++done_ >= next_look_) Look();
  }

  // A text that stays until cleared, for a long call that reports nothing.
  void Say(const std::string& text);

  // Removes the line; the cursor is back at the start of an empty line.
  void Clear();

  // Whether standard output reaches the terminal the line is drawn on, so
  // that what the program prints there could land next to the line.
  bool SharesTerminalWithOutput() const { return shares_with_output_; }

 private:
  using Clock = std::chrono::steady_clock;

  void Look();
  void Draw(const std::string& text);

  bool shown_;
  bool shares_with_output_;
  bool drawn_ = false;
  std::string what_;
  std::size_t total_ = 0;
  std::size_t done_ = 0;
  std::size_t step_ = 1;
  std::size_t next_look_ = static_cast<std::size_t>(-1);
  Clock::time_point last_draw_;
};
