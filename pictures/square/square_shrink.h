#pragma once
// The centred square of a picture brought to side x side pixels by area
// averaging: every output pixel is the mean of the source area it covers,
// partly covered source pixels counting by the share they cover. Nothing is
// left out (no aliasing), and a square smaller than side is enlarged the same
// way. Integer arithmetic throughout, so every machine gives the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pictures/decoders/picture_rows.h"

// Rows of 8-bit blue, green, red triples.
struct BgrView {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::size_t row_bytes = 0;  // from the start of one row to the next
};

// The same fed row by row as a picture is decoded, holding only the sums of
// the side x side result. The centred square is the one of the picture
// shown upright; the rows come as stored, the orientation is applied to the
// result (area averaging of a square commutes with its turns and mirrors,
// sums being exact).
class SquareShrink {
 public:
  // A stored width x height picture with the orientation (1...8) given.
  SquareShrink(int width, int height, int orientation, int side);

  // The stored square whose rows AddRow takes.
  StoredSquare Square() const { return square_; }
  // Stored row y: the square's pixels, from its left column on. Rows
  // outside the square are passed over.
  void AddRow(int y, const std::uint8_t* bgr);
  // Part of stored row y, laid out as AddRow takes it: only the pixels at
  // stored columns first, first + step, first + 2 * step, ... are read (an
  // interlaced pass). The parts of a row, each added once, sum to the row.
  void AddRowPart(int y, int first, int step, const std::uint8_t* bgr);
  // side x side pixels, upright, rows from the top, blue green red in each.
  std::vector<std::uint8_t> Result() const;

 private:
  struct Weight {
    int source = 0;           // index within the square
    std::uint32_t share = 0;  // the length of the overlap
  };
  int orientation_ = 1;
  int side_ = 0;
  StoredSquare square_;
  std::vector<std::vector<Weight>> overlaps_;  // of each output index
  std::vector<std::vector<Weight>> covering_;  // of each source index: outputs
  std::vector<std::uint64_t> sums_;            // side x side x 3
};

// side x side pixels, rows from the top, blue green red in each.
std::vector<std::uint8_t> ShrinkCentredSquare(const BgrView& picture, int side);
