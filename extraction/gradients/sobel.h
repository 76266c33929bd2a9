#pragma once
// Separable 3 x 3 derivative filters. Both go through one static
// kFrameSide x kFrameSide scratch matrix, so inputs may have at most that many
// rows and columns, and the two must never run at the same time.

#include "extraction/gradients/matrix.h"

// Difference along the column index (next minus previous column), smoothed
// 1-2-1 along the row index; the first and last output columns are zero.
void Sobel_x(const Matrix<double>& in, Matrix<double>& out);

// Difference along the row index (previous minus next row), smoothed 1-2-1
// along the column index; the scratch's first and last rows are zero.
void Sobel_y(const Matrix<double>& in, Matrix<double>& out);

// The same filters with every element read and written through the matrix
// accessors: they fail at exactly the access where the rules say. Sobel_x and
// Sobel_y take these whenever an index could leave its matrix, and direct
// loops otherwise.
void Sobel_x_ThroughAccessors(const Matrix<double>& in, Matrix<double>& out);
void Sobel_y_ThroughAccessors(const Matrix<double>& in, Matrix<double>& out);

// What Sobel_x does to an input of rows x cols with a side above the
// scratch's, without needing the input: prints the report of its first write
// outside the scratch and throws the accessor's error. Returns at once when
// both sides fit.
void Sobel_x_FailOversized(int rows, int cols);
