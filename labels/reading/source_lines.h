#pragma once
// The lines of a sources file, which prepare writes beside its lists: a line
// "picture source" for every picture written (the picture's name relative to
// the file's folder, a blank, and the original file's name, blanks and all).
// prepare checks its earlier output against it and report shows it.

#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <string>

// A line longer than this is no line of a sources file.
constexpr std::size_t kMaxSourceLineBytes = 64 * 1024;

// Reads a sources file line by line. A UTF-8 byte order mark at the start is
// skipped and CR LF line ends read like LF.
class SourceLines {
 public:
  enum class Line {
    kEnd,       // no further line
    kBlank,     // an empty line
    kEntry,     // a picture and its source: picture() and source()
    kTooLong,   // longer than kMaxSourceLineBytes: nothing further is read
    kNotEntry,  // no blank between a picture and a source
  };

  explicit SourceLines(std::istream& in);

  Line Next();

  // The number of the line Next read, from 1.
  std::size_t number() const { return number_; }
  // The bytes read so far, each line counted without its CR and with one
  // line end (an over-long line as the bound).
  std::size_t bytes() const { return bytes_; }
  const std::string& picture() const { return picture_; }
  const std::string& source() const { return source_; }

 private:
  std::istreambuf_iterator<char> at_;
  std::string line_;
  std::string picture_;
  std::string source_;
  std::size_t number_ = 0;
  std::size_t bytes_ = 0;
  bool stopped_ = false;
};
