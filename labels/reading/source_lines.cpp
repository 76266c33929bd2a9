/*
 * Reads a stream one line per Next call and cuts entries at their first blank; picture() and
 * source() change only when Next gives kEntry.
 */
#include "labels/reading/source_lines.h"

#include <istream>

#include "labels/reading/byte_order_mark.h"

SourceLines::SourceLines(std::istream& in) : at_(in) {}

SourceLines::Line SourceLines::Next() {
  const std::istreambuf_iterator<char> end;
  if (stopped_ || at_ == end) return Line::kEnd;
  ++number_;
  line_.clear();
  for (; at_ != end && *at_ != '\n'; ++at_) {
    if (line_.size() == kMaxSourceLineBytes) {
      // The rest of such a line would have to be skipped unread: the reading
      // ends here.
      stopped_ = true;
      bytes_ += line_.size() + 1;
      return Line::kTooLong;
    }
    line_.push_back(*at_);
  }
  if (at_ != end) ++at_;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  bytes_ += line_.size() + 1;
  if (number_ == 1) line_.erase(0, ByteOrderMarkLength(line_.data(), line_.size()));
  if (line_.empty()) return Line::kBlank;
  // "a.png my cat.jpg" gives "a.png" and "my cat.jpg". A first blank at either end would leave one
  // part empty, so such a line is no entry.
  const std::size_t blank = line_.find(' ');
  if (blank == 0 || blank == std::string::npos || blank + 1 == line_.size()) {
    return Line::kNotEntry;
  }
  picture_.assign(line_, 0, blank);
  source_.assign(line_, blank + 1);
  return Line::kEntry;
}
