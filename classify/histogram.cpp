#include "classify/histogram.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Bin of direction theta within its cell: c = theta / w with w = pi /
// bin_count; odd multiples of w are the boundaries, and a direction on one
// goes to the bin farther from 0. Bin bin_count / 2 is direction 0, bin 0 is
// +-pi.
int BinOf(double theta, int bin_count) {
  const double w = M_PI / bin_count;
  const double c = theta / w;
  const int half = bin_count / 2;
  int d;
  if (c >= 0) {
    d = (static_cast<std::int32_t>(std::floor(c)) + 1) / 2;
    if (d >= half) d = -half;
  } else {
    d = (static_cast<std::int32_t>(std::ceil(c)) - 1) / 2;
  }
  return half + d;
}

// From cell first_cell on, through the mirroring accessors: fails at exactly
// the pixel where a read goes beyond one mirror width.
void BinCellsChecked(const Matrix<double>& magnitude, const Matrix<double>& direction,
                     const std::vector<Squares>& cells, std::size_t first_cell, int bin_count,
                     std::vector<float>& buffer) {
  for (std::size_t k = first_cell; k < cells.size(); ++k) {
    const Squares& cell = cells[k];
    for (int i = cell.first_row; i <= cell.last_row; ++i) {
      for (int j = cell.first_col; j <= cell.last_col; ++j) {
        const double theta = direction(i, j, 0);
        const double v = magnitude(i, j, 0);
        const std::size_t index = k * static_cast<std::size_t>(bin_count) + BinOf(theta, bin_count);
        buffer.at(index) = static_cast<float>(std::fabs(v));
      }
    }
  }
}

constexpr int kFastBins = 8;
constexpr int kFastMaxSide = 32;
// Cells may reach one mirror width beyond each side.
constexpr int kMirrorReach = 2 * kFastMaxSide;

// The read-only accessor's rule for a matrix covering its storage.
int Mirror(int index, int size) {
  if (index < 0) index = -index - 1;
  if (index >= size) index = 2 * size - index - 1;
  return index;
}

bool IsWholeStorage(const Matrix<double>& m, int rows, int cols) {
  return m.prows == 0 && m.pcols == 0 && m.storage_rows == rows && m.storage_cols == cols;
}

bool InMirrorReach(int first, int last, int size) { return first >= -2 * size && last <= 2 * size - 1; }

// Both matrices cover one storage of at most 32 x 32, so each pixel's bin and
// value are worked out once, however many cells read it, and the cells
// index them directly. A cell reaching beyond one mirror width hands over to
// the checked loop, which then fails at the same pixel as it would have.
bool TryBinCellsFast(const Matrix<double>& magnitude, const Matrix<double>& direction,
                     const std::vector<Squares>& cells, int bin_count, std::vector<float>& buffer) {
  const int rows = direction.storage_rows;
  const int cols = direction.storage_cols;
  if (bin_count != kFastBins || !IsWholeStorage(direction, rows, cols) ||
      !IsWholeStorage(magnitude, rows, cols) || rows < 1 || cols < 1 || rows > kFastMaxSide ||
      cols > kFastMaxSide || buffer.size() / kFastBins < cells.size()) {
    return false;
  }

  std::uint8_t bin[kFastMaxSide * kFastMaxSide];
  float value[kFastMaxSide * kFastMaxSide];
  for (int i = 0; i < rows; ++i) {
    const double* theta = direction.data.get() + static_cast<std::ptrdiff_t>(i) * direction.stride;
    const double* v = magnitude.data.get() + static_cast<std::ptrdiff_t>(i) * magnitude.stride;
    for (int j = 0; j < cols; ++j) {
      const int b = BinOf(theta[j], kFastBins);
      // Only directions outside [-pi, pi] leave the cell's bins; let the
      // checked loop deal with them.
      if (b < 0 || b >= kFastBins) return false;
      bin[i * cols + j] = static_cast<std::uint8_t>(b);
      value[i * cols + j] = static_cast<float>(std::fabs(v[j]));
    }
  }

  // Pixel offset of each reachable row and column index, mirrored.
  int row_offset[2 * kMirrorReach];
  int col_offset[2 * kMirrorReach];
  for (int r = -2 * rows; r < 2 * rows; ++r) row_offset[r + kMirrorReach] = Mirror(r, rows) * cols;
  for (int c = -2 * cols; c < 2 * cols; ++c) col_offset[c + kMirrorReach] = Mirror(c, cols);

  float* out = buffer.data();
  for (std::size_t k = 0; k < cells.size(); ++k, out += kFastBins) {
    const Squares& cell = cells[k];
    if (cell.first_row > cell.last_row || cell.first_col > cell.last_col) continue;
    if (!InMirrorReach(cell.first_row, cell.last_row, rows) ||
        !InMirrorReach(cell.first_col, cell.last_col, cols)) {
      BinCellsChecked(magnitude, direction, cells, k, bin_count, buffer);
      return true;
    }
    const int* col = col_offset + kMirrorReach;
    for (int i = cell.first_row; i <= cell.last_row; ++i) {
      const int row = row_offset[i + kMirrorReach];
      for (int j = cell.first_col; j <= cell.last_col; ++j) {
        const int p = row + col[j];
        out[bin[p]] = value[p];
      }
    }
  }
  return true;
}

}  // namespace

void Histogram(const Matrix<double>& magnitude, const Matrix<double>& direction,
               const std::vector<Squares>& cells, int bin_count, std::vector<float>& buffer) {
  if (!TryBinCellsFast(magnitude, direction, cells, bin_count, buffer)) {
    BinCellsChecked(magnitude, direction, cells, 0, bin_count, buffer);
  }
  Normalize_Histogram(bin_count, buffer);
}

void Normalize_Histogram(int bin_count, std::vector<float>& buffer) {
  if (bin_count <= 0) return;
  const std::size_t group = static_cast<std::size_t>(bin_count);
  // Whole groups only: a short tail (never made here) is left as it is.
  for (std::size_t g = 0; g + group <= buffer.size(); g += group) {
    float* values = buffer.data() + g;
    double sum = 0;
    for (std::size_t b = 0; b < group; ++b) {
      const double x = values[b];
      sum += x * x;
    }
    const float norm = static_cast<float>(std::sqrt(sum));
    // Zero only when every value is zero (the root is at least the largest
    // value): keep those zeros rather than make NaNs.
    if (norm == 0) continue;
    for (std::size_t b = 0; b < group; ++b) values[b] = values[b] / norm;
  }
}
