#pragma once
// The extended set's vector, derived from the classic one and the intensity
// matrix it was computed from (feature_set.h). Every step is exact IEEE
// arithmetic in a fixed order, so the same picture gives the same bits on
// every machine:
//
// 1. Element k, for k from 0 to kFeatureCount - 1, is sqrt(h_k) as a float,
//    h_k the classic vector's element k: the classic bins hold squared
//    gradient lengths, which the root brings back to lengths.
// 2. Element kFeatureCount + 32 i + j, for i and j from 0 to 31, is
//    intensity(i, j) * kPixelScale (in double) as a float, read through the
//    matrix's read-only (mirroring) accessor: the pixels of the 32 x 32 frame
//    the cells lie on, at any working size from 16 to 32, mirrored beyond the
//    picture the way the cells read it.

#include <vector>

#include "extraction/gradients/matrix.h"

// Intensities 0 .. 255 become 0 .. 3.2: the pixels of a typical picture then
// weigh about as much as the histograms' roots.
constexpr double kPixelScale = 3.2 / 255;

// Which instructions ExtendFeatures may use; the vectors are the same bits
// either way.
enum class ExtendInstructions {
  kBest,      // AVX2 where the processor has it
  kBaseline,  // what every x86-64 processor has
};

// Writes the kExtendedFeatureCount values into *extended (resized to that).
// classic holds kFeatureCount values; the intensity matrix's sides are 16 to
// 32, the working sizes the classic vector can have been computed at.
void ExtendFeatures(const std::vector<float>& classic, const Matrix<double>& intensity,
                    std::vector<float>* extended,
                    ExtendInstructions instructions = ExtendInstructions::kBest);
