#pragma once
// What reading a list's pictures came to, told afterwards in a line or two on
// standard error: which files could not be read, and a first picture whose
// size no extraction can work at.

#include <cstddef>
#include <string>
#include <vector>

class BMP;

class ReadingSummary {
 public:
  // Takes one picture as it was read, in list order.
  void Note(const std::string& path, const BMP& picture, bool readable);

  // "Warning: ..." naming how many of the pictures could not be read and the
  // first few of them; when none could, also the folder their names were
  // taken relative to (the list's directory prefix). Empty when all were read.
  std::string UnreadableLine(const std::string& list_path) const;

  // A sentence giving the first picture's size and the working sizes allowed,
  // when the first picture lies outside them; empty otherwise.
  std::string FirstSizeLine() const;

 private:
  static constexpr std::size_t kNamesShown = 3;
  // A hostile list's names can be long; the line stays short.
  static constexpr std::size_t kNameBytesShown = 200;

  std::size_t read_ = 0;
  std::size_t unreadable_ = 0;
  std::vector<std::string> first_unreadable_;
  std::string first_path_;
  int first_width_ = 0;
  int first_height_ = 0;
  bool first_readable_ = true;
};
