#pragma once
// Orientation histograms of the cells, one group of bin_count floats per cell.

#include <vector>

#include "classify/matrix.h"
#include "classify/squares.h"

// For every pixel of every cell, in scan order, assigns |magnitude| to the
// cell's bin for the pixel's direction (the last pixel of a bin wins; bins no
// pixel reaches keep their value), then normalises the whole buffer. The
// buffer must hold at least cells.size() * bin_count values.
void Histogram(const Matrix<double>& magnitude, const Matrix<double>& direction,
               const std::vector<Squares>& cells, int bin_count, std::vector<float>& buffer);

// Scales each group of bin_count consecutive values to unit length; a group
// of zeros stays zero.
void Normalize_Histogram(int bin_count, std::vector<float>& buffer);
