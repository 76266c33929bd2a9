#include "extraction/sets/extended_features.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "extraction/cells/summed_histograms.h"
#include "extraction/sets/feature_set.h"

namespace {

// The summed histograms' roots, scaled: one loop the compiler vectorises
// (this file is built without errno for sqrt, which only ever sees sums of
// lengths, 0 or more).
inline __attribute__((always_inline)) void ScaledRoots(float scale, float* values) {
  for (int k = 0; k < kFeatureCount; ++k) values[k] = std::sqrt(values[k]) * scale;
}

#if defined(__x86_64__) || defined(__i386__)
#define EXTEND_HAVE_AVX2_VARIANT 1
__attribute__((target("avx2"))) void ScaledRootsAvx2(float scale, float* values) {
  ScaledRoots(scale, values);
}
#endif

void ScaledRootsBaseline(float scale, float* values) {
  ScaledRoots(scale, values);
}

// The frame's blocks, each the sum of its intensities scaled: the mirrored
// index of each frame row and column worked out once, as the read-only
// accessor works it out. Any working size from kFrameSide / 2 to kFrameSide
// mirrors the frame into the matrix.
void FramePixels(const Matrix<double>& intensity, float* out) {
  const int rows = intensity.n_rows;
  const int cols = intensity.n_cols;
  if (2 * rows < kFrameSide || 2 * cols < kFrameSide || rows > kFrameSide || cols > kFrameSide ||
      !CoversExtent(intensity, rows, cols)) {
    throw std::logic_error("ExtendedFeatures: an intensity matrix of " + std::to_string(rows) +
                           " x " + std::to_string(cols) + ", not a working size");
  }
  std::int32_t col[kFrameSide];
  for (int j = 0; j < kFrameSide; ++j) col[j] = static_cast<std::int32_t>(MirrorIndex(j, cols));
  const double* first = FirstElement(intensity);
  const double* row[kFrameSide];
  for (int i = 0; i < kFrameSide; ++i) row[i] = first + MirrorIndex(i, rows) * intensity.stride;
  for (int a = 0; a < kPixelSide; ++a) {
    for (int b = 0; b < kPixelSide; ++b) {
      double sum = 0;
      for (int i = 0; i < kPixelBlock; ++i) {
        for (int j = 0; j < kPixelBlock; ++j) {
          sum += row[kPixelBlock * a + i][col[kPixelBlock * b + j]];
        }
      }
      out[a * kPixelSide + b] = static_cast<float>(sum * kPixelScale);
    }
  }
}

}  // namespace

void ExtendedFeatures(const Matrix<double>& gx, const Matrix<double>& gy, const CellPixels& pixels,
                      const Matrix<double>& intensity, std::vector<float>* extended,
                      CellInstructions instructions) {
  if (pixels.cell_count != static_cast<std::size_t>(kCellCount) ||
      pixels.rows != intensity.n_rows || pixels.cols != intensity.n_cols) {
    throw std::logic_error("ExtendedFeatures: cells of another layout or working size");
  }
  extended->resize(kExtendedFeatureCount);
  float* values = extended->data();
  bool best = false;
#ifdef EXTEND_HAVE_AVX2_VARIANT
  best = instructions == CellInstructions::kBest && CellHistogramsHaveAvx2();
#else
  (void)instructions;
#endif
  const double total = SummedHistograms(
      gx, gy, pixels, values, best ? CellInstructions::kBest : CellInstructions::kBaseline);
  const float scale = total > 0 ? static_cast<float>(kHistogramLength / std::sqrt(total)) : 0.0f;
#ifdef EXTEND_HAVE_AVX2_VARIANT
  if (best) {
    ScaledRootsAvx2(scale, values);
  } else {
    ScaledRootsBaseline(scale, values);
  }
#else
  ScaledRootsBaseline(scale, values);
#endif
  FramePixels(intensity, values + kFeatureCount);
}
