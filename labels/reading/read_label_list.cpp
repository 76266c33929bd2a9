#include "labels/reading/read_label_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "characters/c_locale.h"
#include "labels/reading/byte_order_mark.h"
#include "labels/reading/directory_prefix.h"
#include "labels/reading/label_token.h"
#include "messages/quoted_path.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Reads a file in large blocks and hands it out byte by byte, counting lines.
class ByteSource {
 public:
  explicit ByteSource(std::FILE* file) : file_(file) {}

  // The next byte, or -1 at the end of the input (or after a read error).
  int Peek() {
    while (pos_ == end_) {
      if (!Refill()) return -1;
    }
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  void Advance() {
    if (buffer_[pos_] == '\n') ++line_;
    ++pos_;
  }
  void SkipSpace() {
    for (;;) {
      const std::size_t start = pos_;
      while (pos_ < end_ && IsSpace(buffer_[pos_])) ++pos_;
      line_ += std::count(buffer_ + start, buffer_ + pos_, '\n');
      if (pos_ < end_ || !Refill()) return;
    }
  }
  // Appends the run of non-space bytes that starts here to out, taking at most
  // limit + 1 bytes in all so that the caller can tell an overlong run.
  void TakeWord(std::string* out, std::size_t limit) {
    while (out->size() <= limit && Peek() >= 0) {
      std::size_t run = pos_;
      while (run < end_ && !IsSpace(buffer_[run])) ++run;
      std::size_t room = limit + 1 - out->size();
      std::size_t take = run - pos_ < room ? run - pos_ : room;
      out->append(buffer_ + pos_, take);
      pos_ += take;
      if (pos_ < end_) break;  // stopped at a space or at the limit
    }
  }

  std::int64_t line() const { return line_; }
  bool read_error() const { return read_error_; }
  // The error came with the very first read: a directory, for one.
  bool failed_at_once() const { return read_error_ && total_ == 0; }
  int error_number() const { return error_number_; }

 private:
  bool Refill() {
    if (at_end_) return false;
    pos_ = 0;
    end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    if (end_ == 0) {
      at_end_ = true;
      if (std::ferror(file_)) {
        read_error_ = true;
        error_number_ = errno;
      }
      return false;
    }
    // The first block holds the first three bytes unless the file is
    // shorter: fread fills it up to the end of the input.
    if (total_ == 0) pos_ = ByteOrderMarkLength(buffer_, end_);
    total_ += end_;
    return true;
  }

  std::FILE* file_;
  char buffer_[64 * 1024];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t total_ = 0;
  std::int64_t line_ = 1;
  bool at_end_ = false;
  bool read_error_ = false;
  int error_number_ = 0;
};

enum class StopReason { kNone, kMissingLabel, kNotANumber, kOutOfRange, kNameTooLong };

struct Stop {
  StopReason reason = StopReason::kNone;
  std::int64_t line = 0;
  std::string name;
  std::int32_t label = 0;
};

// The label at the source's next byte. Sets *stop when there is no number
// (the label is then 0) or it lies outside the 32-bit range (the nearest
// limit).
std::int32_t ReadLabel(ByteSource* source, StopReason* stop) {
  const ParsedLabel label = ReadLabelToken(source);
  if (label.kind == LabelToken::kNotANumber) *stop = StopReason::kNotANumber;
  if (label.kind == LabelToken::kOutOfRange) *stop = StopReason::kOutOfRange;
  return label.value;
}

// Names in warnings are cut, so that a huge token cannot flood the line.
std::string Quoted(const std::string& text) {
  constexpr std::size_t kShown = 200;
  return QuotedPath(text, kShown);
}

void WriteWarning(const std::string& list_path, const Stop& stop, const ByteSource& source,
                  std::ostream& warnings) {
  std::string where = "Warning: list file " + Quoted(list_path);
  if (source.read_error()) {
    warnings << where << ": read error after line " << source.line() << " ("
             << std::strerror(source.error_number()) << "); the rest of the list is not read."
             << std::endl;
    return;
  }
  where += ", line " + std::to_string(stop.line) + ": ";
  const std::string not_read = " and the rest of the list is not read.";
  switch (stop.reason) {
    case StopReason::kNone:
      return;
    case StopReason::kMissingLabel:
      warnings << where << "entry " << Quoted(stop.name)
               << " has no label; it is kept with label 0." << std::endl;
      return;
    case StopReason::kNotANumber:
      warnings << where << "the label of entry " << Quoted(stop.name)
               << " is not a number; the entry is kept with label 0" << not_read << std::endl;
      return;
    case StopReason::kOutOfRange:
      warnings << where << "the label of entry " << Quoted(stop.name)
               << " is outside the 32-bit range; the entry is kept with label " << stop.label
               << not_read << std::endl;
      return;
    case StopReason::kNameTooLong:
      warnings << where << "a name is longer than " << kMaxLabelListNameLength
               << " bytes; the rest of the list is not read." << std::endl;
      return;
  }
}

}  // namespace

void ReadLabelList(const std::string& list_path, const LabelListEntryHandler& on_entry,
                   std::ostream& warnings) {
  FileHandle file(std::fopen(list_path.c_str(), "rb"));
  if (!file) return;
  ByteSource source(file.get());
  const std::string prefix = DirectoryPrefix(list_path);

  Stop stop;
  std::string name;
  while (stop.reason == StopReason::kNone) {
    source.SkipSpace();
    if (source.Peek() < 0) break;  // no further name: the normal end
    stop.line = source.line();
    name.clear();
    source.TakeWord(&name, kMaxLabelListNameLength);
    if (name.size() > kMaxLabelListNameLength) {
      stop.reason = StopReason::kNameTooLong;
      break;
    }
    source.SkipSpace();
    std::int32_t label = 0;
    if (source.Peek() < 0) {
      stop.reason = StopReason::kMissingLabel;
    } else {
      stop.line = source.line();
      label = ReadLabel(&source, &stop.reason);
    }
    if (stop.reason != StopReason::kNone) {
      stop.name = name;
      stop.label = label;
    }
    on_entry(prefix + name, label);
  }
  if (source.failed_at_once()) return;  // a directory reads like a missing file
  WriteWarning(list_path, stop, source, warnings);
}

void ReadLabelList(const std::string& list_path, const LabelListEntryHandler& on_entry) {
  ReadLabelList(list_path, on_entry, std::cerr);
}
