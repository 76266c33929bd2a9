#pragma once
// Separable 3 x 3 derivative filters. Both go through one static 32 x 32
// scratch matrix, so inputs may have at most 32 rows and 32 columns, and the
// two must never run at the same time.

#include "extraction/gradients/matrix.h"

// Difference along the column index (next minus previous column), smoothed
// 1-2-1 along the row index; the first and last output columns are zero.
void Sobel_x(const Matrix<double>& in, Matrix<double>& out);

// Difference along the row index (previous minus next row), smoothed 1-2-1
// along the column index; the scratch's first and last rows are zero.
void Sobel_y(const Matrix<double>& in, Matrix<double>& out);
