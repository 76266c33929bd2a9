#pragma once
// Text held back to be printed later: in memory, and beyond a bound in an
// unnamed temporary file, so that a list whose pictures all warn cannot fill
// the memory.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

class HeldText {
 public:
  // Text beyond in_memory bytes goes to the temporary file.
  explicit HeldText(std::size_t in_memory = std::size_t{1} << 20) : in_memory_(in_memory) {}

  // Keeps text after what is held. A temporary file that takes only part of
  // it (a full disk, a file size limit) keeps that part; the rest, and all
  // text after it, stays in memory: every byte is held exactly once.
  void Append(const std::string& text);

  bool empty() const { return spilled_ == 0 && memory_.empty(); }

  // Hands the next bytes of what is held (from the start, or from where the
  // last call ended) to take, in pieces, in order; fewer where less is held.
  void Take(std::size_t bytes, const std::function<void(const char* text, std::size_t size)>& take);

  // Forgets everything held.
  void Clear();

  // Prints everything held, in the order it came, and forgets it.
  void PrintTo(std::ostream& out);

 private:
  // Writes text to the temporary file; gives the number of bytes it took.
  std::size_t Spill(const char* text, std::size_t size);

  struct Close {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::size_t in_memory_;
  // The first spilled_ bytes of spill_ come first, then memory_.
  std::unique_ptr<std::FILE, Close> spill_;
  std::size_t spilled_ = 0;
  bool spill_refused_ = false;  // once it took less than given, it is not asked again
  std::string memory_;
  std::size_t taken_ = 0;  // bytes handed on by Take since the last Clear
};
