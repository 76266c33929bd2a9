#pragma once
// Where std::cout's lines go for a while: into a buffer that catches them, or
// to standard error, so that standard output carries other text alone.

#include <iostream>
#include <streambuf>

// Sends what is printed to std::cout into buffer while alive, then back to
// where it went before.
class CoutInto {
 public:
  explicit CoutInto(std::streambuf* buffer) : previous_(std::cout.rdbuf(buffer)) {}
  ~CoutInto() { std::cout.rdbuf(previous_); }
  CoutInto(const CoutInto&) = delete;
  CoutInto& operator=(const CoutInto&) = delete;

 private:
  std::streambuf* previous_;
};
