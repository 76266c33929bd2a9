#pragma once
// Text printed on std::cout, caught into an unnamed temporary file instead,
// to be printed elsewhere later: a list whose pictures all warn can print far
// more than memory should hold.

#include <cstddef>
#include <fstream>
#include <functional>
#include <iostream>

class TextSpool {
 public:
  // Creates the file in the temporary folder; throws std::runtime_error when
  // it cannot.
  TextSpool();
  TextSpool(const TextSpool&) = delete;
  TextSpool& operator=(const TextSpool&) = delete;

  // Runs print with std::cout writing into the spool; returns what print
  // returns.
  template <typename Print>
  auto Catch(Print print) {
    struct Restore {
      std::streambuf* previous;
      ~Restore() { std::cout.rdbuf(previous); }
    } restore{std::cout.rdbuf(&file_)};
    return print();
  }

  // Hands what was caught so far to take, in pieces, in order.
  void Replay(const std::function<void(const char* text, std::size_t size)>& take);

  // Bytes caught so far.
  std::size_t size();

 private:
  std::filebuf file_;
};
