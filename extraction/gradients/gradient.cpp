/*
 * Turns two derivative responses into a squared length and a direction per element; both public
 * functions pass their rule to one shared loop, whose extent is that of the output matrix, so it
 * must be sized beforehand.
 */
#include "extraction/gradients/gradient.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

double SquaredLength(double gx, double gy) {
  // Truncation toward zero comes before squaring, so 3.9 and -2.7 give 9 + 4 = 13; the sum is
  // formed in ints and must fit one.
  const std::int32_t x = static_cast<std::int32_t>(gx);
  const std::int32_t y = static_cast<std::int32_t>(gy);
  return x * x + y * y;
}

double Direction(double gx, double gy) {
  // gy goes first: gx = 0 with gy = 5 gives pi / 2, and two positive zeros give 0.
  return std::atan2(gy, gx);
}

// Applies op to every element of out's extent, reading gx and gy at the same
// index; direct indexing when all three matrices cover that extent.
template <typename Op>
void Elementwise(const Matrix<double>& gx, const Matrix<double>& gy, Matrix<double>& out, Op op) {
  const int rows = out.n_rows;
  const int cols = out.n_cols;
  if (CoversExtent(out, rows, cols) && CoversExtent(gx, rows, cols) &&
      CoversExtent(gy, rows, cols)) {
    for (int i = 0; i < rows; ++i) {
      // Rows lie stride elements apart, which may differ between the three matrices.
      const double* x = FirstElement(gx) + static_cast<std::ptrdiff_t>(i) * gx.stride;
      const double* y = FirstElement(gy) + static_cast<std::ptrdiff_t>(i) * gy.stride;
      double* o = FirstElement(out) + static_cast<std::ptrdiff_t>(i) * out.stride;
      for (int j = 0; j < cols; ++j) o[j] = op(x[j], y[j]);
    }
    return;
  }
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) out(i, j, 0) = op(gx(i, j, 0), gy(i, j, 0));
  }
}

}  // namespace

void Gradient(const Matrix<double>& gx, const Matrix<double>& gy, Matrix<double>& mag) {
  Elementwise(gx, gy, mag, SquaredLength);
}

void Angle(const Matrix<double>& gx, const Matrix<double>& gy, Matrix<double>& dir) {
  Elementwise(gx, gy, dir, Direction);
}
