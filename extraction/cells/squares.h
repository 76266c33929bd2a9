#pragma once
// The cells over which the orientation histograms are taken.

#include <cstdint>
#include <vector>

// One cell, built as Squares{first_row, first_col, last_row, last_col}:
// inclusive matrix indices.
struct Squares {
  std::int32_t first_row;
  std::int32_t first_col;
  std::int32_t last_row;
  std::int32_t last_col;
};

// Appends the kCellCount cells laid over the kFrameSide x kFrameSide frame
// (feature_layout.h), in feature order.
void InitializeSquares(std::vector<Squares>& cells);
