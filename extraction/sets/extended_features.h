#pragma once
// The extended set's vector, from the derivative filters' responses and the
// intensity matrix they were computed from (feature_set.h). Every step is
// exact IEEE arithmetic in a fixed order, so the same picture gives the same
// bits on every machine:
//
// 1. s_k, for k from 0 to kFeatureCount - 1: the cells' summed histograms
//    (extraction/cells/summed_histograms.h), bin b of cell c at k = 8 c + b;
//    every pixel of a cell adds its gradient length to its bin.
// 2. T, the sum of all s_k in double (exact, whatever the order). Element k
//    is sqrt(s_k) * f as floats, the root rounded to float, f =
//    kHistogramLength / sqrt(T) computed in double and rounded to float (f =
//    0 when T is 0, every s_k then being 0): the roots, whose squares add up
//    to T, scaled as one vector to about kHistogramLength. Summing every
//    pixel's length makes the histograms grow with the edges' contrast; the
//    roots damp the strongest bins, and the common scale keeps the vector's
//    length apart from the picture's contrast.
// 3. The kFrameSide x kFrameSide frame the cells lie on, read through the
//    intensity matrix's read-only (mirroring) accessor (at any working size
//    from 16 to 32, mirrored beyond the picture the way the cells read it),
//    in blocks of kPixelBlock x kPixelBlock: element kFeatureCount +
//    kPixelSide a + b, for a and b from 0 to kPixelSide - 1, is the sum in
//    double of intensity(kPixelBlock a + i, kPixelBlock b + j) over i (outer)
//    and j (inner) from 0 to kPixelBlock - 1, in that order, times
//    kPixelScale (in double), as a float.

#include <vector>

#include "extraction/cells/cell_histograms.h"
#include "extraction/feature_layout.h"
#include "extraction/gradients/matrix.h"

// The side of the frame's blocks, and the number of blocks a side.
constexpr int kPixelBlock = 2;
constexpr int kPixelSide = kFrameSide / kPixelBlock;  // 16
constexpr int kPixelCount = kPixelSide * kPixelSide;  // 256

// The histograms' length, and a block's mean intensity 0 .. 255 made 0 ..
// 1.2: the proportions at which the cross-validation found the two parts
// most telling together (a length of 40 with blocks to 4.8). Their scale,
// that quarter (with the bias, feature_set.h), puts the best costs of
// Fashion-MNIST's search beside the default 0.01, so that a training at the
// default cost is nearly the searched one.
constexpr double kHistogramLength = 10;
constexpr double kPixelScale = 1.2 / (kPixelBlock * kPixelBlock * 255);

// Writes the kFeatureCount + kPixelCount values into *extended (resized to
// that). gx and gy are the responses to the intensity matrix, whose sides are
// a working size, 16 to 32 (any other throws std::logic_error); pixels are
// the cells' pixels at that size. The instructions give the same bits either
// way.
void ExtendedFeatures(const Matrix<double>& gx, const Matrix<double>& gy, const CellPixels& pixels,
                      const Matrix<double>& intensity, std::vector<float>* extended,
                      CellInstructions instructions = CellInstructions::kBest);
