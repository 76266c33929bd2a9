#pragma once
// Text printed on std::cout, caught into an unnamed temporary file instead,
// to be printed elsewhere later: a list whose pictures all warn can print far
// more than memory should hold. A write the file does not take (a full file
// system, a file size limit) is never passed over: the spool then holds a
// failure instead, and the caller must stop before printing anything of it.

#include <cstddef>
#include <exception>
#include <functional>
#include <sstream>
#include <string>

#include "messages/cout_into.h"

class TextSpool {
 public:
  // Creates the file in the temporary folder; where it cannot, the spool
  // holds that failure from the start.
  TextSpool();
  ~TextSpool();
  TextSpool(const TextSpool&) = delete;
  TextSpool& operator=(const TextSpool&) = delete;

  // Runs print with std::cout writing into the spool; returns what print
  // returns.
  template <typename Print>
  auto Catch(Print print) {
    struct Keep {
      TextSpool* spool;
      ~Keep() { spool->KeepCaught(); }
    } keep{this};
    CoutInto capture(&caught_);
    return print();
  }

  // Hands what was caught so far to take, in pieces, in order. Throws
  // std::runtime_error when the file cannot be read back.
  void Replay(const std::function<void(const char* text, std::size_t size)>& take) const;

  // Bytes caught so far.
  std::size_t size() const { return size_; }

  // A std::runtime_error naming the temporary folder and the reason when the
  // file could not be made or did not take every byte caught; else none.
  std::exception_ptr failure() const;

 private:
  // Appends what was caught to the file.
  void KeepCaught();

  std::string folder_;
  int fd_ = -1;
  std::size_t size_ = 0;
  int error_ = 0;  // errno of the first failure
  std::stringbuf caught_;
};
