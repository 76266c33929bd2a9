#pragma once
// The cells' orientation histograms as sums of gradient lengths, the extended
// set's histograms (extraction/sets/): bin b of cell k is the sum, in float
// and in the cell's scan order (CellPixels), of the lengths of the cell's
// pixels whose direction the classic bin rule puts in bin b. A pixel's
// length is the float square root of its squared length as a float: the
// squared length of its responses truncated to ints, as the classic bins
// hold it. Every pixel of a cell counts, where the classic bins keep the
// last one's.

#include "extraction/cells/cell_histograms.h"
#include "extraction/gradients/matrix.h"

// Writes pixels.cell_count * kBinCount floats to out and returns their sum.
// gx and gy are the derivative filters' responses to intensities from 0 to
// 255 and cover pixels.rows x pixels.cols. The sum is exact in a double
// (every length is 0 or at least 1, so each bin is a multiple of 2^-23 below
// 2^16, and all of them add up to less than 2^29): any order of adding gives
// its bits.
double SummedHistograms(const Matrix<double>& gx, const Matrix<double>& gy,
                        const CellPixels& pixels, float* out,
                        CellInstructions instructions = CellInstructions::kBest);
