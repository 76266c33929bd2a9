#include "extraction/gradients/sobel.h"

#include <cstddef>

namespace {

constexpr int kScratchSide = 32;

}  // namespace

static Matrix<double> sobel_tmp_matrix_(kScratchSide, kScratchSide);

namespace {

// Sizes for which no access of either filter can fail: every index is then
// inside its matrix and the loops below skip the accessors' tests. Any other
// size takes the checked path, which fails exactly where it must.
bool UncheckedSafe(const Matrix<double>& in, const Matrix<double>& out) {
  const int rows = in.n_rows;
  const int cols = in.n_cols;
  return rows >= 2 && cols >= 2 && rows <= kScratchSide && cols <= kScratchSide &&
         CoversExtent(in, rows, cols) && CoversExtent(out, rows, cols) &&
         CoversExtent(sobel_tmp_matrix_, rows, cols);
}

void SobelXChecked(const Matrix<double>& in, Matrix<double>& out) {
  Matrix<double>& t = sobel_tmp_matrix_;
  const int rows = in.n_rows;
  const int cols = in.n_cols;
  for (int i = 1; i < rows - 1; ++i) {
    for (int j = 0; j < cols; ++j) {
      t(i, j, 0) = 2 * in(i, j, 0) + (in(i - 1, j, 0) + in(i + 1, j, 0));
    }
  }
  for (int j = 0; j < cols; ++j) {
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

void SobelYChecked(const Matrix<double>& in, Matrix<double>& out) {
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
  for (int i = 0; i < rows; ++i) {
    out(i, 0, 0) = 2 * (t(i, 1, 0) + t(i, 0, 0));
    out(i, cols - 1, 0) = 2 * (t(i, cols - 2, 0) + t(i, cols - 1, 0));
  }
}

// Plain row pointers for the unchecked loops.
struct Rows {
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

Rows RowsOf(const Matrix<double>& in, Matrix<double>& out) {
  return Rows{FirstElement(in),  in.stride,  FirstElement(sobel_tmp_matrix_),
              sobel_tmp_matrix_.stride, FirstElement(out), out.stride};
}

void SobelXUnchecked(const Matrix<double>& in, Matrix<double>& out) {
  const Rows m = RowsOf(in, out);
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

void SobelYUnchecked(const Matrix<double>& in, Matrix<double>& out) {
  const Rows m = RowsOf(in, out);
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

void Sobel_x(const Matrix<double>& in, Matrix<double>& out) {
  if (UncheckedSafe(in, out)) {
    SobelXUnchecked(in, out);
  } else {
    SobelXChecked(in, out);
  }
}

void Sobel_y(const Matrix<double>& in, Matrix<double>& out) {
  if (UncheckedSafe(in, out)) {
    SobelYUnchecked(in, out);
  } else {
    SobelYChecked(in, out);
  }
}
