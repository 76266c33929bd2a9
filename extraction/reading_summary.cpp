/*
 * Gathers counts and a few names while a list's pictures are read, then turns them into warning
 * text. Note runs once per picture and is the sole writer of the state; the two line builders only
 * read it and return an empty string when there is nothing to tell. Printing is left to the
 * caller.
 */
#include "extraction/reading_summary.h"

#include "bmp/bmp.h"
#include "extraction/feature_layout.h"
#include "labels/reading/directory_prefix.h"
#include "messages/quoted_path.h"

void ReadingSummary::Note(const std::string& path, const BMP& picture, bool readable) {
  // The old count is tested, so just the first call stores a path and size, even if that picture
  // was unreadable.
  if (read_++ == 0) {
    first_path_ = path;
    first_width_ = picture.TellWidth();
    first_height_ = picture.TellHeight();
    first_readable_ = readable;
  }
  if (readable) return;
  ++unreadable_;
  // The count goes on rising after the name list is full: 5 unreadable files give three names and
  // "and 2 more".
  if (first_unreadable_.size() < kNamesShown) first_unreadable_.push_back(path);
}

std::string ReadingSummary::UnreadableLine(const std::string& list_path) const {
  if (unreadable_ == 0) return "";
  std::string line = "Warning: list file " + QuotedPath(list_path, kNameBytesShown) + ": ";
  // At least one picture is unreadable by now, so equality means a non-empty list that failed
  // entirely.
  const bool none_read = unreadable_ == read_;
  if (!none_read) {
    line +=
        std::to_string(unreadable_) + " of " + std::to_string(read_) + " images could not be read";
  } else if (read_ == 1) {
    line += "its one image could not be read";
  } else {
    line += "none of the " + std::to_string(read_) + " images could be read";
  }
  line += " (unreadable images count as blank pictures): ";
  for (std::size_t n = 0; n < first_unreadable_.size(); ++n) {
    if (n > 0) line += ", ";
    line += QuotedPath(first_unreadable_[n], kNameBytesShown);
  }
  if (unreadable_ > first_unreadable_.size()) {
    line += " and " + std::to_string(unreadable_ - first_unreadable_.size()) + " more";
  }
  line += ".";
  if (none_read) {
    // A list moved away from its pictures fails on every name.
    const std::string folder = DirectoryPrefix(list_path);
    // An empty prefix means the list was named without a folder.
    line +=
        " Names in a list are relative to the list's folder, here " +
        (folder.empty() ? std::string("the working folder") : QuotedPath(folder, kNameBytesShown)) +
        ".";
  }
  return line;
}

std::string ReadingSummary::FirstSizeLine() const {
  // Both limits are themselves allowed sizes.
  const auto inside = [](int side) { return side >= kMinWorkingSide && side <= kFrameSide; };
  // Without the read_ test, the initial 0 x 0 would be judged as if it were a picture's size.
  if (read_ == 0 || (inside(first_width_) && inside(first_height_))) return "";
  const std::string size = std::to_string(first_width_) + " x " + std::to_string(first_height_);
  const std::string allowed = "images must be " + std::to_string(kMinWorkingSide) + " to " +
                              std::to_string(kFrameSide) + " pixels a side.";
  const std::string first = QuotedPath(first_path_, kNameBytesShown);
  if (!first_readable_) {
    return "The first image, " + first + ", could not be read and counts as a blank picture of " +
           size + " pixels; the first image fixes the working size, and " + allowed;
  }
  return "The first image, " + first + ", is " + size +
         " pixels (width x height); it fixes the working size, and " + allowed;
}
