#include "extraction/cells/squares.h"

namespace {

// Appends the cells (r, c, r + height - 1, c + width - 1) for r stepping from
// first_row while r + height - 1 <= last_row (rows outer), and likewise c.
void AppendLayout(std::vector<Squares>& cells, int first_row, int last_row, int row_step,
                  int first_col, int last_col, int col_step, int height, int width) {
  for (int r = first_row; r + height - 1 <= last_row; r += row_step) {
    for (int c = first_col; c + width - 1 <= last_col; c += col_step) {
      cells.push_back(Squares{r, c, r + height - 1, c + width - 1});
    }
  }
}

}  // namespace

void InitializeSquares(std::vector<Squares>& cells) {
  AppendLayout(cells, 3, 27, 2, 3, 27, 2, 3, 3);  // 3 x 3 squares, overlapping by one
  AppendLayout(cells, 0, 31, 3, 0, 31, 3, 4, 4);  // 4 x 4 squares
  AppendLayout(cells, 0, 31, 4, 0, 31, 4, 5, 5);  // 5 x 5 squares
  AppendLayout(cells, 9, 22, 1, 8, 24, 1, 2, 1);  // vertical pairs in the centre
  AppendLayout(cells, 9, 22, 1, 8, 24, 1, 1, 2);  // horizontal pairs
  AppendLayout(cells, 9, 22, 2, 8, 24, 1, 3, 1);  // vertical triples
  AppendLayout(cells, 9, 22, 1, 8, 24, 2, 1, 3);  // horizontal triples
}
