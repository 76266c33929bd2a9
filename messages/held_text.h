#pragma once
// Text held back to be printed later: in memory, and beyond a bound in an
// unnamed file in the temporary folder, so that a list whose pictures all
// warn cannot fill the memory. A write the file does not take (a full file
// system, a file size limit) is never passed over: that text stays in
// memory, and the failure is kept for a caller that must stop on it.

#include <cstddef>
#include <exception>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "messages/cout_into.h"

class HeldText {
 public:
  using TakeText = std::function<void(const char* text, std::size_t size)>;

  // Text beyond in_memory bytes goes to the file. With 0 every byte does,
  // and the file is made at once: failure() then tells at the start whether
  // it can be.
  explicit HeldText(std::size_t in_memory = std::size_t{1} << 20);
  ~HeldText();
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;

  // Keeps text after what is held.
  void Append(const std::string& text);

  // Runs print with std::cout writing into what is held; returns what print
  // returns.
  template <typename Print>
  auto Catch(Print print) {
    struct Keep {
      HeldText* held;
      ~Keep() { held->KeepCaught(); }
    } keep{this};
    CoutInto capture(&caught_);
    return print();
  }

  bool empty() const { return spilled_ == 0 && memory_.empty(); }

  // Bytes held.
  std::size_t size() const { return spilled_ + memory_.size(); }

  // Hands the next bytes of what is held (from the start, or from where the
  // last call ended) to take, in pieces, in order; fewer where less is held.
  void Take(std::size_t bytes, const TakeText& take);

  // Hands everything held to take, in pieces, in order, from the start
  // whatever Take handed on before.
  void Replay(const TakeText& take) const;

  // Forgets everything held, and a failure of the file with it.
  void Clear();

  // Prints everything held, in the order it came, and forgets it.
  void PrintTo(std::ostream& out);

  // A std::runtime_error naming the temporary folder and the reason when the
  // file could not be made or did not take every byte given; else none.
  std::exception_ptr failure() const;

 private:
  // Makes the file; false (the reason kept) where it cannot be made.
  bool OpenFile();
  // Writes text to the file; gives the number of bytes it took.
  std::size_t Spill(const char* text, std::size_t size);
  // Reads size bytes of the file from offset at to take; throws when the
  // file cannot give them back.
  void ReadBack(std::size_t at, std::size_t size, const TakeText& take) const;
  void KeepCaught();

  std::size_t in_memory_;
  std::string folder_;
  int fd_ = -1;
  // The first spilled_ bytes of the file come first, then memory_.
  std::size_t spilled_ = 0;
  int error_ = 0;  // errno of the first failure; the file is not asked again
  std::string memory_;
  std::size_t taken_ = 0;  // bytes handed on by Take since the last Clear
  std::stringbuf caught_;
};
