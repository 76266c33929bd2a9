#pragma once
// The bin rule and the squared length of a pixel's gradient, two pixels at a
// time, as the cells' histograms (cell_histograms.cpp) and the summed
// histograms (summed_histograms.cpp) both take them: one form of each, in
// functions inlined into each caller, so that an AVX2 variant compiles them
// with its instructions.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "extraction/cells/histogram.h"
#include "extraction/feature_layout.h"

namespace pixel_directions {

// Two pixels' responses, and what the bin rule makes of them lane by lane.
typedef double Doubles __attribute__((vector_size(16)));
typedef std::int64_t Masks __attribute__((vector_size(16)));
typedef std::int32_t TwoInts __attribute__((vector_size(8)));
typedef float TwoFloats __attribute__((vector_size(8)));
typedef float Floats __attribute__((vector_size(16)));

// The fold's helpers are inlined wherever they are used, so that the AVX2
// variant compiles them with its instructions. 32-byte vectors pass only by
// reference: by value they would change the calling convention.
#define CELLS_INLINE inline __attribute__((always_inline))
#define CELLS_INLINE_LAMBDA __attribute__((always_inline))

// The bin rule (BinOf of atan2(gy, gx), as Angle and Histogram apply it),
// for two pixels at once and mostly without atan2. This is its only form
// here: one pixel takes both lanes (OrientationBin, a row's odd last pixel),
// and the tests hold it to atan2 and BinOf.
//
// Within a quadrant, the angle phi from the x axis is below pi/8 when
// below_eighth = |gy| - tan(pi/8) |gx| < 0 and above 3pi/8 when
// above_three_eighths = |gx| - tan(pi/8) |gy| < 0. Their rounding errors are
// near 1e-16 * scale (|gx| + |gy|), far inside a margin of
// kRelativeMargin * scale, and atan2 plus the division by w move a boundary
// by about 1e-15: outside the margin the signs decide what atan2 would.
constexpr double kTanEighth = 0.41421356237309504880;  // tan(pi / 8)
constexpr double kRelativeMargin = 1e-9;
constexpr double kSmallestScale = 1e-290;  // keeps the products clear of subnormals

// The bin of a decided direction: [gy < 0][gx < 0][zone], flattened, where
// zone is the number of boundaries phi has passed (beyond 3pi/8 is beyond
// pi/8). Directions near 0, pi/4, pi/2, 3pi/4, pi and the negative ones: bin
// 4 + k for k * pi / 4, bin 0 for +-pi.
constexpr int kBinOfZone[12] = {4, 5, 6, 0, 7, 6, 4, 3, 2, 0, 1, 2};
static_assert(kBinCount == 8, "the table holds the 8-bin layout");

// What the signs say of two directions. A vector comparison gives all bits
// set (-1) in a lane where it holds and 0 elsewhere, so `(test) & k` is k or
// 0 and the sums below are kBinOfZone's index without a branch: a noisy
// picture's zones are unpredictable, and a mispredicted branch would cost
// more than the whole rule.
struct TwoDirections {
  Masks decided;  // all bits set where the signs decide the bin
  Masks zone;     // the index into kBinOfZone, where decided
};

CELLS_INLINE TwoDirections DecideDirections(Doubles gx, Doubles gy) {
  // Clearing the sign bit is fabs, lane by lane.
  const Masks sign = {INT64_MIN, INT64_MIN};
  const Doubles ax = reinterpret_cast<Doubles>(reinterpret_cast<Masks>(gx) & ~sign);
  const Doubles ay = reinterpret_cast<Doubles>(reinterpret_cast<Masks>(gy) & ~sign);
  const Doubles scale = ax + ay;
  const Doubles below_eighth = ay - kTanEighth * ax;
  const Doubles above_three_eighths = ax - kTanEighth * ay;
  const Doubles margin = kRelativeMargin * scale;
  const Doubles below_size =
      reinterpret_cast<Doubles>(reinterpret_cast<Masks>(below_eighth) & ~sign);
  const Doubles above_size =
      reinterpret_cast<Doubles>(reinterpret_cast<Masks>(above_three_eighths) & ~sign);
  // No gradient, common in flat parts of a picture, is decided: atan2 gives
  // +-0 for a positive zero gx (bin 4) and +-pi for a negative one (bin 0).
  // Left to atan2: directions within the margin of a boundary, infinities,
  // NaNs (every comparison with one fails) and the tiniest values.
  const Masks decided =
      (scale == 0) | ((scale >= kSmallestScale) & (below_size > margin) & (above_size > margin));
  // The sign bit of gx stands for gx < 0, which also bins a gradient of
  // zero (+0: bin 4, -0: bin 0); a non-zero gradient with gx = -0 is in
  // zone 2, where both signs give the same bin.
  const Masks zone = ((gy < 0) & 6) + ((reinterpret_cast<Masks>(gx) < 0) & 3) +
                     ((below_eighth > 0) & 1) + ((above_three_eighths < 0) & 1);
  return TwoDirections{decided, zone};
}

// The bin of the direction in the given lane.
CELLS_INLINE int BinOfLane(const TwoDirections& directions, Doubles gx, Doubles gy, int lane) {
  if (directions.decided[lane] != 0) return kBinOfZone[directions.zone[lane]];
  return BinOf(std::atan2(gy[lane], gx[lane]), kBinCount);
}

// Gradient's squared length of the responses truncated to ints, |.| as a
// float (Histogram's value), for two pixels. The responses are Sobel's of
// intensities in 0..255, so the truncated ones and their squares stay far
// inside an int: the sum of whole numbers far below 2^53 is the same in a
// double, and a square is never negative.
CELLS_INLINE TwoFloats SquaredLengths(Doubles gx, Doubles gy) {
  const Doubles tx = __builtin_convertvector(__builtin_convertvector(gx, TwoInts), Doubles);
  const Doubles ty = __builtin_convertvector(__builtin_convertvector(gy, TwoInts), Doubles);
  return __builtin_convertvector(tx * tx + ty * ty, TwoFloats);
}
// kOnlyLane[b]: lane b's bits set, no other's; anding it with a value's
// bits puts the value in lane b of a cell's eight with no branch on b.
constexpr std::uint32_t kAll = ~0u;
alignas(32) constexpr std::uint32_t kOnlyLane[kBinCount][kBinCount] = {
    {kAll, 0, 0, 0, 0, 0, 0, 0}, {0, kAll, 0, 0, 0, 0, 0, 0}, {0, 0, kAll, 0, 0, 0, 0, 0},
    {0, 0, 0, kAll, 0, 0, 0, 0}, {0, 0, 0, 0, kAll, 0, 0, 0}, {0, 0, 0, 0, 0, kAll, 0, 0},
    {0, 0, 0, 0, 0, 0, kAll, 0}, {0, 0, 0, 0, 0, 0, 0, kAll}};

// Calls visit(j, squared_length, bin) for every pixel j of a row of
// responses, in order: the pixels two at a time, an odd last one taking both
// lanes.
template <typename Visit>
CELLS_INLINE void ForEachPixelOfRow(const double* x_row, const double* y_row, int cols,
                                    Visit&& visit) {
  int j = 0;
  for (; j + 2 <= cols; j += 2) {
    Doubles gx, gy;
    std::memcpy(&gx, x_row + j, sizeof gx);
    std::memcpy(&gy, y_row + j, sizeof gy);
    const TwoFloats value = SquaredLengths(gx, gy);
    const TwoDirections directions = DecideDirections(gx, gy);
    visit(j, value[0], BinOfLane(directions, gx, gy, 0));
    visit(j + 1, value[1], BinOfLane(directions, gx, gy, 1));
  }
  if (j < cols) {
    const Doubles gx = {x_row[j], x_row[j]};
    const Doubles gy = {y_row[j], y_row[j]};
    visit(j, SquaredLengths(gx, gy)[0], BinOfLane(DecideDirections(gx, gy), gx, gy, 0));
  }
}

// Calls fold(size) with the cell size as a constant when it is one of the
// layout's (pairs, triples, 3 x 3, 4 x 4 and 5 x 5 squares), so that the
// loop over a cell's pixels has a fixed length and no exit to mispredict;
// with 0 for any other size, which the fold then reads at run time.
template <typename Fold>
CELLS_INLINE void WithFixedCellSize(int pixels_per_cell, Fold&& fold) {
  switch (pixels_per_cell) {
    case 2:
      fold(std::integral_constant<int, 2>());
      break;
    case 3:
      fold(std::integral_constant<int, 3>());
      break;
    case 9:
      fold(std::integral_constant<int, 9>());
      break;
    case 16:
      fold(std::integral_constant<int, 16>());
      break;
    case 25:
      fold(std::integral_constant<int, 25>());
      break;
    default:
      fold(std::integral_constant<int, 0>());
  }
}

}  // namespace pixel_directions
