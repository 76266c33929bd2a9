#pragma once
// Magnitude and direction images from the two derivative responses.

#include "extraction/gradients/matrix.h"

// mag = x*x + y*y with x and y the responses truncated toward zero to 32-bit
// ints: the squared length, no square root. Fills mag over its own extent.
// CellHistograms computes the same value two pixels at a time
// (SquaredLengths in cells/cell_histograms.cpp).
void Gradient(const Matrix<double>& gx, const Matrix<double>& gy, Matrix<double>& mag);

// dir = atan2(gy, gx), in [-pi, pi]. Fills dir over its own extent.
void Angle(const Matrix<double>& gx, const Matrix<double>& gy, Matrix<double>& dir);
