#pragma once
// The extraction's lines of a list's pictures, held back until every picture
// of the list is read. Nearly all of them are the warnings about reads
// outside a picture smaller than the working size (an unreadable file counts
// as a blank 1 x 1 picture, and each gives some 100 KB of them): the same
// lines for every picture of the same sides. Such a picture is kept as its
// sides alone, and its lines are made again when their turn comes, so that
// what is held does not grow with them; any other text is kept as it is.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "extraction/image_features.h"
#include "messages/held_text.h"

class HeldLines {
 public:
  // The lines that the extraction prints for a blank picture of the given
  // sides; nullopt where they cannot be made.
  using Render = std::function<std::optional<std::string>(int width, int height)>;

  explicit HeldLines(Render render, std::size_t text_in_memory = std::size_t{1} << 20);

  // Keeps the lines that one picture's extraction printed, and the
  // picture's sides.
  void Add(const std::string& text, int width, int height);
  // Keeps text as it is.
  void AddText(const std::string& text);

  bool empty() const { return runs_.empty(); }

  // Bytes held as text, not as sides.
  std::size_t text_bytes() const { return text_bytes_; }

  // Hands everything held to take, in pieces, in the order it came, and
  // forgets it.
  void Replay(const std::function<void(const char* text, std::size_t size)>& take);
  // The same onto out, flushed.
  void PrintTo(std::ostream& out);

 private:
  // Pictures in a row whose lines are those of a blank picture of the
  // sides, or (width < 0) count bytes of text.
  struct Run {
    int width;
    int height;
    std::uint64_t count;
  };

  // The lines of a blank picture of the sides, made once for the sides
  // asked last.
  const std::optional<std::string>& Rendered(int width, int height);

  Render render_;
  HeldText text_;
  std::vector<Run> runs_;
  std::size_t text_bytes_ = 0;
  bool rendered_any_ = false;
  int rendered_width_ = 0;
  int rendered_height_ = 0;
  std::optional<std::string> rendered_;
};

// A Render for the pictures of a list extracted by *extraction (none while
// it is empty): an extraction of its own at the same working size computes
// the features of the blank picture, its lines caught. Pictures of more than
// 2^16 pixels are not rendered.
HeldLines::Render BlankPictureLines(const std::optional<ImageFeatures>* extraction);
