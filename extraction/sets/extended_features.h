#pragma once
// The extended set's vector, derived from the classic one and the intensity
// matrix it was computed from (feature_set.h). Every step is exact IEEE
// arithmetic in a fixed order, so the same picture gives the same bits on
// every machine:
//
// 1. Element k, for k from 0 to kFeatureCount - 1, is sqrt(h_k) / 4 as a
//    float (the root rounded, then divided exactly), h_k the classic
//    vector's element k: the classic bins hold squared gradient lengths,
//    which the root brings back to lengths.
// 2. The kFrameSide x kFrameSide frame the cells lie on, read through the
//    intensity matrix's read-only (mirroring) accessor (at any working size
//    from 16 to 32, mirrored beyond the picture the way the cells read it),
//    in blocks of kPixelBlock x kPixelBlock: element kFeatureCount +
//    kPixelSide a + b, for a and b from 0 to kPixelSide - 1, is the sum in
//    double of intensity(kPixelBlock a + i, kPixelBlock b + j) over i (outer)
//    and j (inner) from 0 to kPixelBlock - 1, in that order, times
//    kPixelScale (in double), as a float.

#include <vector>

#include "extraction/feature_layout.h"
#include "extraction/gradients/matrix.h"

// The side of the frame's blocks, and the number of blocks a side.
constexpr int kPixelBlock = 2;
constexpr int kPixelSide = kFrameSide / kPixelBlock;  // 16
constexpr int kPixelCount = kPixelSide * kPixelSide;  // 256

// The roots' divisor. The vectors' scale decides where the good costs lie:
// at a quarter of the roots (and of the blocks and the bias), the best cost
// of Fashion-MNIST's search, 2^-6, lies beside the default 0.01, so that a
// training at the default cost is nearly the searched one, and as quick to
// solve as the classic set's.
constexpr float kRootDivisor = 4;

// A block's mean intensity 0 .. 255 becomes 0 .. 2.4: the scale, among those
// tried, at which the cross-validation found the blocks most telling beside
// the histograms' roots.
constexpr double kPixelScale = 2.4 / (kPixelBlock * kPixelBlock * 255);

// Which instructions ExtendFeatures may use; the vectors are the same bits
// either way.
enum class ExtendInstructions {
  kBest,      // AVX2 where the processor has it
  kBaseline,  // what every x86-64 processor has
};

// Writes the kFeatureCount + kPixelCount values into *extended (resized to
// that). classic holds kFeatureCount values; the intensity matrix's sides
// are 16 to 32, the working sizes the classic vector can have been computed
// at (any other throws std::logic_error).
void ExtendFeatures(const std::vector<float>& classic, const Matrix<double>& intensity,
                    std::vector<float>* extended,
                    ExtendInstructions instructions = ExtendInstructions::kBest);
