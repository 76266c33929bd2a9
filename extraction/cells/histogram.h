#pragma once
// Orientation histograms of the cells, one group of bin_count floats per cell.

#include <vector>

#include "extraction/gradients/matrix.h"
#include "extraction/cells/squares.h"

// Bin of direction theta within its cell: c = theta / w with w = pi /
// bin_count; the odd multiples of w are the boundaries, and a direction on one
// goes to the bin farther from 0. Bin bin_count / 2 holds direction 0, bin 0
// +-pi. CellHistograms bins the same way mostly without atan2
// (DecideDirections in cell_histograms.cpp); the tests hold it to this rule.
int BinOf(double theta, int bin_count);

// For every pixel of every cell, in scan order, assigns |magnitude| to the
// cell's bin for the pixel's direction (the last pixel of a bin wins; bins no
// pixel reaches keep their value), then normalises the whole buffer. The
// buffer must hold at least cells.size() * bin_count values.
void Histogram(const Matrix<double>& magnitude, const Matrix<double>& direction,
               const std::vector<Squares>& cells, int bin_count, std::vector<float>& buffer);

// Scales each group of bin_count consecutive values to unit length; a group
// of zeros stays zero.
void Normalize_Histogram(int bin_count, std::vector<float>& buffer);
