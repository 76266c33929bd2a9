#pragma once
// The centred square of a picture brought to side x side pixels by area
// averaging: every output pixel is the mean of the source area it covers,
// partly covered source pixels counting by the share they cover. Nothing is
// left out (no aliasing), and a square smaller than side is enlarged the same
// way. Integer arithmetic throughout, so every machine gives the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

// Rows of 8-bit blue, green, red triples.
struct BgrView {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::size_t row_bytes = 0;  // from the start of one row to the next
};

// side x side pixels, rows from the top, blue green red in each.
std::vector<std::uint8_t> ShrinkCentredSquare(const BgrView& picture, int side);
