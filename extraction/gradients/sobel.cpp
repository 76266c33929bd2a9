/*
 * Computes the two derivative images in two passes: the first combines input rows into a shared
 * scratch matrix, the second combines scratch columns into the output. Sobel_x and Sobel_y take
 * direct pointer loops when every index is known to fit, and otherwise the accessor loops, which
 * report and throw at the first access that does not. Both variants group their additions alike,
 * so the results agree to the last bit. Each call overwrites the scratch, so two calls must not
 * overlap.
 */
#include "extraction/gradients/sobel.h"

#include <cstddef>

#include "extraction/feature_layout.h"

static Matrix<double> sobel_tmp_matrix_(kFrameSide, kFrameSide);

namespace {

// Sizes at which no index of either filter can leave its matrix, so that the
// loops may skip the accessors' tests.
bool IndicesStayInside(const Matrix<double>& in, const Matrix<double>& out) {
  const int rows = in.n_rows;
  const int cols = in.n_cols;
  // Two rows and two columns are the least the direct edge formulas can take, as they read row 1,
  // row rows - 2 and the same columns. The output may be larger than the input; only rows x cols
  // of it is written.
  return rows >= 2 && cols >= 2 && rows <= kFrameSide && cols <= kFrameSide &&
         CoversExtent(in, rows, cols) && CoversExtent(out, rows, cols) &&
         CoversExtent(sobel_tmp_matrix_, rows, cols);
}

// Row starts of the input, the scratch and the output, for the direct loops.
struct RowStarts {
  // Strides count elements, not bytes. The pointers are borrowed, so the matrices must outlive
  // this struct.
  const double* in;
  std::ptrdiff_t in_stride;
  double* t;
  std::ptrdiff_t t_stride;
  double* out;
  std::ptrdiff_t out_stride;

  const double* In(int i) const { return in + i * in_stride; }
  double* T(int i) const { return t + i * t_stride; }
  double* Out(int i) const { return out + i * out_stride; }
};

RowStarts RowStartsOf(const Matrix<double>& in, Matrix<double>& out) {
  return RowStarts{FirstElement(in),         in.stride,         FirstElement(sobel_tmp_matrix_),
                   sobel_tmp_matrix_.stride, FirstElement(out), out.stride};
}

// With every row 10, 10, 20, 20 the scratch rows become 40, 40, 80, 80 and the output rows 0, 40,
// 40, 0.
void SobelXDirect(const Matrix<double>& in, Matrix<double>& out) {
  const RowStarts m = RowStartsOf(in, out);
  const int rows = in.n_rows;
  const int cols = in.n_cols;
  for (int i = 1; i < rows - 1; ++i) {
    const double* above = m.In(i - 1);
    const double* here = m.In(i);
    const double* below = m.In(i + 1);
    double* t = m.T(i);
    for (int j = 0; j < cols; ++j) t[j] = 2 * here[j] + (above[j] + below[j]);
  }
  {
    // The row missing beyond each edge is replaced by the one just inside it, so the weights still
    // add up to 4. This differs from MirrorIndex, which would repeat the edge row itself.
    const double* first = m.In(0);
    const double* second = m.In(1);
    const double* second_last = m.In(rows - 2);
    const double* last = m.In(rows - 1);
    double* t_first = m.T(0);
    double* t_last = m.T(rows - 1);
    for (int j = 0; j < cols; ++j) {
      t_first[j] = 2 * second[j] + 2 * first[j];
      t_last[j] = 2 * (second_last[j] + last[j]);
    }
  }
  for (int i = 0; i < rows; ++i) {
    const double* t = m.T(i);
    double* out_row = m.Out(i);
    for (int j = 1; j < cols - 1; ++j) out_row[j] = t[j + 1] - t[j - 1];
    out_row[0] = 0;
    out_row[cols - 1] = 0;
  }
}

// Brightness growing with the row index gives negative values: rows of 10, 10, 20, 20 leave -10 in
// scratch rows 1 and 2, and output rows of 0, -40, -40, 0.
void SobelYDirect(const Matrix<double>& in, Matrix<double>& out) {
  const RowStarts m = RowStartsOf(in, out);
  const int rows = in.n_rows;
  const int cols = in.n_cols;
  for (int i = 1; i < rows - 1; ++i) {
    const double* above = m.In(i - 1);
    const double* below = m.In(i + 1);
    double* t = m.T(i);
    for (int j = 0; j < cols; ++j) t[j] = above[j] - below[j];
  }
  {
    double* t_first = m.T(0);
    double* t_last = m.T(rows - 1);
    for (int j = 0; j < cols; ++j) {
      // The scratch still holds an earlier call's values, so these rows must be cleared explicitly
      // before the second pass reads them.
      t_first[j] = 0;
      t_last[j] = 0;
    }
  }
  for (int i = 0; i < rows; ++i) {
    const double* t = m.T(i);
    double* out_row = m.Out(i);
    for (int j = 1; j < cols - 1; ++j) out_row[j] = 2 * t[j] + (t[j + 1] + t[j - 1]);
    out_row[0] = 2 * (t[1] + t[0]);
    out_row[cols - 1] = 2 * (t[cols - 2] + t[cols - 1]);
  }
}

}  // namespace

void Sobel_x_ThroughAccessors(const Matrix<double>& in, Matrix<double>& out) {
  Matrix<double>& t = sobel_tmp_matrix_;
  const int rows = in.n_rows;
  const int cols = in.n_cols;
  // Middle rows come first and edge rows second; Sobel_x_FailOversized depends on this order to
  // name the first failing write.
  for (int i = 1; i < rows - 1; ++i) {
    for (int j = 0; j < cols; ++j) {
      t(i, j, 0) = 2 * in(i, j, 0) + (in(i - 1, j, 0) + in(i + 1, j, 0));
    }
  }
  for (int j = 0; j < cols; ++j) {
    // A single-row input works here: the read-only accessor mirrors rows 1 and -1 back to row 0.
    t(0, j, 0) = 2 * in(1, j, 0) + 2 * in(0, j, 0);
    t(rows - 1, j, 0) = 2 * (in(rows - 2, j, 0) + in(rows - 1, j, 0));
  }
  for (int i = 0; i < rows; ++i) {
    for (int j = 1; j < cols - 1; ++j) out(i, j, 0) = t(i, j + 1, 0) - t(i, j - 1, 0);
  }
  for (int i = 0; i < rows; ++i) {
    out(i, 0, 0) = 0;
    out(i, cols - 1, 0) = 0;
  }
}

void Sobel_y_ThroughAccessors(const Matrix<double>& in, Matrix<double>& out) {
  Matrix<double>& t = sobel_tmp_matrix_;
  const int rows = in.n_rows;
  const int cols = in.n_cols;
  for (int i = 1; i < rows - 1; ++i) {
    for (int j = 0; j < cols; ++j) t(i, j, 0) = in(i - 1, j, 0) - in(i + 1, j, 0);
  }
  for (int j = 0; j < cols; ++j) {
    t(0, j, 0) = 0;
    t(rows - 1, j, 0) = 0;
  }
  for (int i = 0; i < rows; ++i) {
    for (int j = 1; j < cols - 1; ++j) {
      out(i, j, 0) = 2 * t(i, j, 0) + (t(i, j + 1, 0) + t(i, j - 1, 0));
    }
  }
  // With one column, cols - 2 is -1, which the scratch's strict accessor refuses, so such an input
  // throws here.
  for (int i = 0; i < rows; ++i) {
    out(i, 0, 0) = 2 * (t(i, 1, 0) + t(i, 0, 0));
    out(i, cols - 1, 0) = 2 * (t(i, cols - 2, 0) + t(i, cols - 1, 0));
  }
}

void Sobel_x(const Matrix<double>& in, Matrix<double>& out) {
  if (IndicesStayInside(in, out)) {
    SobelXDirect(in, out);
  } else {
    Sobel_x_ThroughAccessors(in, out);
  }
}

void Sobel_y(const Matrix<double>& in, Matrix<double>& out) {
  if (IndicesStayInside(in, out)) {
    SobelYDirect(in, out);
  } else {
    Sobel_y_ThroughAccessors(in, out);
  }
}

void Sobel_x_FailOversized(int rows, int cols) {
  if (rows <= kFrameSide && cols <= kFrameSide) return;
  // Pass 1 writes the scratch over rows 1 .. rows - 2 (row-major), pass 2 over
  // rows 0 and rows - 1 column by column. Too many columns: pass 1 leaves at
  // (1, kFrameSide), or pass 2 at (0, kFrameSide) when pass 1 has no rows.
  // Too many rows only: pass 1 or 2 leaves at (kFrameSide, 0).
  int row = kFrameSide;
  int col = 0;
  // Excess columns win when both sides are too large, since row 1 overruns its width before row
  // kFrameSide is reached. Pass 1 has a row to write only from 3 rows up.
  if (cols > kFrameSide) {
    row = rows >= 3 ? 1 : 0;
    col = kFrameSide;
  }
  sobel_tmp_matrix_(row, col, 0);  // prints the report and throws
}
