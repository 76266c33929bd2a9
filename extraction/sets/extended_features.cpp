#include "extraction/sets/extended_features.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "extraction/sets/feature_set.h"

namespace {

// The roots, one loop the compiler vectorises: this file is built without
// errno for sqrt, which only ever sees the classic values (0 or more).
inline __attribute__((always_inline)) void Roots(const float* in, float* out) {
  for (int k = 0; k < kFeatureCount; ++k) out[k] = std::sqrt(in[k]) / kRootDivisor;
}

#if defined(__x86_64__) || defined(__i386__)
#define EXTEND_HAVE_AVX2_VARIANT 1
__attribute__((target("avx2"))) void RootsAvx2(const float* in, float* out) {
  Roots(in, out);
}
#endif

void RootsBaseline(const float* in, float* out) {
  Roots(in, out);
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
    throw std::logic_error("ExtendFeatures: an intensity matrix of " + std::to_string(rows) +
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

void ExtendFeatures(const std::vector<float>& classic, const Matrix<double>& intensity,
                    std::vector<float>* extended, ExtendInstructions instructions) {
  assert(classic.size() >= static_cast<std::size_t>(kFeatureCount));
  extended->resize(kExtendedFeatureCount);
#ifdef EXTEND_HAVE_AVX2_VARIANT
  if (instructions == ExtendInstructions::kBest && __builtin_cpu_supports("avx2")) {
    RootsAvx2(classic.data(), extended->data());
  } else {
    RootsBaseline(classic.data(), extended->data());
  }
#else
  (void)instructions;
  RootsBaseline(classic.data(), extended->data());
#endif
  FramePixels(intensity, extended->data() + kFeatureCount);
}
