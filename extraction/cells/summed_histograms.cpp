#include "extraction/cells/summed_histograms.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "extraction/cells/pixel_directions.h"
#include "extraction/feature_layout.h"

namespace {

using namespace pixel_directions;

// A cell's eight sums in one of two forms with the same layout in memory, as
// the classic histograms hold their bins: one eight-lane vector where AVX2 is
// there, two four-lane ones otherwise. Lane by lane the same additions in the
// same order, so both give the same bits.
typedef float EightFloats __attribute__((vector_size(32)));
typedef double FourDoubles __attribute__((vector_size(32)));
struct TwoQuads {
  Floats low;   // bins 0..3
  Floats high;  // bins 4..7
};
static_assert(sizeof(TwoQuads) == kBinCount * sizeof(float) &&
                  sizeof(EightFloats) == sizeof(TwoQuads),
              "a cell's sums fill two four-lane vectors or one eight-lane one");

// A pixel's length in the lane of its bin, +0 in the other seven: adding it
// to a cell adds the length to that bin and leaves the others' bits as they
// are (x + +0 is x for every sum here, +0 included).
template <typename Lanes>
CELLS_INLINE void Place(float length, int b, Lanes* placed) {
  std::uint32_t bits;
  std::memcpy(&bits, &length, sizeof bits);
  std::uint32_t lanes[kBinCount];
  for (int lane = 0; lane < kBinCount; ++lane) lanes[lane] = kOnlyLane[b][lane] & bits;
  std::memcpy(placed, lanes, sizeof lanes);
}

CELLS_INLINE void Add(const EightFloats& pixel, EightFloats* cell) {
  *cell += pixel;
}
CELLS_INLINE void Add(const TwoQuads& pixel, TwoQuads* cell) {
  cell->low += pixel.low;
  cell->high += pixel.high;
}

// Each pixel's bin and squared length.
CELLS_INLINE void BinsAndSquares(const double* x_row, const double* y_row, int cols,
                                 std::uint8_t* bin, float* square) {
  ForEachPixelOfRow(x_row, y_row, cols, [=](int j, float value, int b) CELLS_INLINE_LAMBDA {
    bin[j] = static_cast<std::uint8_t>(b);
    square[j] = value;
  });
}

template <int kCount, typename Lanes>
CELLS_INLINE void SumRun(const Lanes* placed, const CellRun& run, const std::uint16_t** offsets,
                         float** cells, FourDoubles* total) {
  const int count = kCount != 0 ? kCount : run.pixels_per_cell;
  const std::uint16_t* offset = *offsets;
  float* cell = *cells;
  for (std::size_t c = 0; c < run.cells; ++c) {
    Lanes sums = {};
    for (int q = 0; q < count; ++q) Add(placed[offset[q]], &sums);
    offset += count;
    std::memcpy(cell, &sums, sizeof sums);
    Floats low, high;
    std::memcpy(&low, cell, sizeof low);
    std::memcpy(&high, cell + 4, sizeof high);
    *total +=
        __builtin_convertvector(low, FourDoubles) + __builtin_convertvector(high, FourDoubles);
    cell += kBinCount;
  }
  *offsets = offset;
  *cells = cell;
}

template <typename Lanes>
CELLS_INLINE double SummedHistogramsIn(const Matrix<double>& gx, const Matrix<double>& gy,
                                       const CellPixels& pixels, float* out) {
  constexpr int kMaxPixels = kFrameSide * kFrameSide;
  const int rows = pixels.rows;
  const int cols = pixels.cols;
  const int count = rows * cols;
  std::uint8_t bin[kMaxPixels];
  float length[kMaxPixels];
  for (int i = 0; i < rows; ++i) {
    BinsAndSquares(FirstElement(gx) + static_cast<std::ptrdiff_t>(i) * gx.stride,
                   FirstElement(gy) + static_cast<std::ptrdiff_t>(i) * gy.stride, cols,
                   bin + i * cols, length + i * cols);
  }
  // The roots in a loop of their own, which vectorises (this file is built
  // without errno for sqrt; the squares are never negative).
  for (int p = 0; p < count; ++p) length[p] = std::sqrt(length[p]);
  Lanes placed[kMaxPixels];
  for (int p = 0; p < count; ++p) Place(length[p], bin[p], &placed[p]);

  // The cells in scan order; the total in four double lanes, any order being
  // exact.
  const std::uint16_t* offset = pixels.offsets.data();
  float* cell = out;
  FourDoubles total = {};
  for (const CellRun& run : pixels.runs) {
    WithFixedCellSize(run.pixels_per_cell, [&](auto size) CELLS_INLINE_LAMBDA {
      SumRun<decltype(size)::value>(placed, run, &offset, &cell, &total);
    });
  }
  return (total[0] + total[1]) + (total[2] + total[3]);
}

#if defined(__x86_64__) || defined(__i386__)
#define SUMMED_HAVE_AVX2_VARIANT 1
__attribute__((target("avx2"))) double SummedHistogramsAvx2(const Matrix<double>& gx,
                                                            const Matrix<double>& gy,
                                                            const CellPixels& pixels, float* out) {
  return SummedHistogramsIn<EightFloats>(gx, gy, pixels, out);
}
#endif

double SummedHistogramsBaseline(const Matrix<double>& gx, const Matrix<double>& gy,
                                const CellPixels& pixels, float* out) {
  return SummedHistogramsIn<TwoQuads>(gx, gy, pixels, out);
}

}  // namespace

double SummedHistograms(const Matrix<double>& gx, const Matrix<double>& gy,
                        const CellPixels& pixels, float* out, CellInstructions instructions) {
#ifdef SUMMED_HAVE_AVX2_VARIANT
  if (instructions == CellInstructions::kBest && CellHistogramsHaveAvx2()) {
    return SummedHistogramsAvx2(gx, gy, pixels, out);
  }
#endif
  (void)instructions;
  return SummedHistogramsBaseline(gx, gy, pixels, out);
}
