#include "extraction/cells/cell_histograms.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "extraction/cells/histogram.h"
#include "extraction/cells/pixel_directions.h"
#include "extraction/feature_layout.h"

namespace {

using namespace pixel_directions;

// A cell's eight bins as 32-bit lanes that hold floats' bits, in one of two
// forms with the same layout in memory: two four-lane vectors, which every
// x86-64 processor has, or one eight-lane vector where AVX2 is there. Each
// operation below does the same to every lane in either form, so both give
// the same bits.
typedef std::uint32_t FourLanes __attribute__((vector_size(16)));
typedef std::uint32_t EightLanes __attribute__((vector_size(32)));
typedef float EightFloats __attribute__((vector_size(32)));
struct TwoHalves {
  FourLanes low;   // bins 0..3
  FourLanes high;  // bins 4..7
};
static_assert(kBinCount == 8 && sizeof(TwoHalves) == kBinCount * sizeof(float) &&
                  sizeof(EightLanes) == sizeof(TwoHalves),
              "a cell's bins fill two four-lane vectors or one eight-lane one");

// How a cell's bins are filled without a store to a bin chosen at run time.
// Each pixel becomes, once, eight lanes: its value in the lane of its bin,
// zeros in the other seven (Place). A cell then starts from eight zero lanes
// and takes each of its pixels in scan order (Replace): where the pixel's
// lane is zero the cell keeps its lane, elsewhere it takes the pixel's. That
// is Histogram's "the last pixel of a bin wins", in three vector operations
// per pixel on a cell held in registers: no buffer to clear, and no store to
// a bin known only at run time, whose following loads must wait on it (it
// measured slower, docs/benchmarks.md).
//
// A value of 0.0 (all bits clear) must still replace its bin, so the
// pixel's lane carries a mark, the sign bit: the values are squared lengths,
// never negative, so that bit says nothing else. Unmark clears it once per
// cell, leaving the value's own bits.
constexpr std::uint32_t kMark = 0x80000000u;

// A pixel as a cell's eight bins would see it alone: its value, marked, in
// the lane of bin b, zeros elsewhere.
template <typename Lanes>
CELLS_INLINE void Place(float value, int b, Lanes* placed) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  bits |= kMark;
  Lanes lanes;
  std::memcpy(&lanes, kOnlyLane[b], sizeof lanes);
  if constexpr (std::is_same_v<Lanes, EightLanes>) {
    lanes &= bits;
  } else {
    lanes.low &= bits;
    lanes.high &= bits;
  }
  *placed = lanes;
}

// The pixel replaces its own bin of the cell; the other bins stay. A lane
// comparison gives all bits set where it holds, so (pixel == 0) keeps
// exactly the cell's other lanes, and | pixel fills the one that is left.
CELLS_INLINE void Replace(const EightLanes& pixel, EightLanes* lanes) {
  *lanes = (*lanes & (pixel == 0)) | pixel;
}
CELLS_INLINE void Replace(const TwoHalves& pixel, TwoHalves* lanes) {
  lanes->low = (lanes->low & (pixel.low == 0)) | pixel.low;
  lanes->high = (lanes->high & (pixel.high == 0)) | pixel.high;
}

CELLS_INLINE void Unmark(EightLanes* lanes) {
  *lanes &= ~kMark;
}
CELLS_INLINE void Unmark(TwoHalves* lanes) {
  lanes->low &= ~kMark;
  lanes->high &= ~kMark;
}

// The eight values of a cell divided by divisor.
template <typename Lanes>
CELLS_INLINE void DivideCell(float divisor, float* cell) {
  if constexpr (std::is_same_v<Lanes, EightLanes>) {
    EightFloats all;
    std::memcpy(&all, cell, sizeof all);
    all /= divisor;
    std::memcpy(cell, &all, sizeof all);
  } else {
    Floats low, high;
    std::memcpy(&low, cell, sizeof low);
    std::memcpy(&high, cell + 4, sizeof high);
    low /= divisor;
    high /= divisor;
    std::memcpy(cell, &low, sizeof low);
    std::memcpy(cell + 4, &high, sizeof high);
  }
}

// A row of pixels as Place makes them.
template <typename Lanes>
CELLS_INLINE void PlaceRow(const double* x_row, const double* y_row, int cols, Lanes* placed) {
  ForEachPixelOfRow(x_row, y_row, cols, [placed](int j, float value, int b) CELLS_INLINE_LAMBDA {
    Place(value, b, &placed[j]);
  });
}

// Folds `cells` cells of `count` pixels each (kCount when it is not 0), from
// cell *k and *offsets on, and advances both: each pixel replaces its own bin,
// in scan order, so the last pixel of a bin wins and bins no pixel reaches
// stay zero. Every cell's eight values are written, and their squared length.
template <int kCount, typename Lanes>
CELLS_INLINE void FoldRun(const Lanes* placed, std::size_t cells, int count,
                          const std::uint16_t** offsets, std::size_t* k, float* out,
                          double* squared_length) {
  if (kCount != 0) count = kCount;  // a loop of fixed length: no exit to mispredict
  const std::uint16_t* offset = *offsets;
  for (std::size_t c = 0; c < cells; ++c) {
    Lanes lanes = {};
    for (int q = 0; q < count; ++q) Replace(placed[offset[q]], &lanes);
    offset += count;
    Unmark(&lanes);
    float* cell = out + (*k + c) * kBinCount;
    std::memcpy(cell, &lanes, sizeof lanes);
    // The values are whole numbers below 2^24 (squared lengths of truncated
    // gradients), so every square and every sum of eight is a whole number
    // below 2^53, exact in a double: any order of summing gives the bits of
    // the bin order.
    Floats low, high;
    std::memcpy(&low, cell, sizeof low);
    std::memcpy(&high, cell + 4, sizeof high);
    const Doubles d0 = {low[0], low[1]}, d1 = {low[2], low[3]};
    const Doubles d2 = {high[0], high[1]}, d3 = {high[2], high[3]};
    const Doubles sums = (d0 * d0 + d2 * d2) + (d1 * d1 + d3 * d3);
    squared_length[*k + c] = sums[0] + sums[1];
  }
  *offsets = offset;
  *k += cells;
}

// CellHistograms with a cell's bins in the given form.
template <typename Lanes>
CELLS_INLINE void CellHistogramsIn(const Matrix<double>& gx, const Matrix<double>& gy,
                                   const CellPixels& pixels, std::vector<float>& buffer) {
  assert(buffer.size() >= pixels.cell_count * kBinCount);
  constexpr int kMaxPixels = kFrameSide * kFrameSide;
  Lanes placed[kMaxPixels];  // every pixel, as Place makes it
  const int rows = pixels.rows;
  const int cols = pixels.cols;
  for (int i = 0; i < rows; ++i) {
    PlaceRow(FirstElement(gx) + static_cast<std::ptrdiff_t>(i) * gx.stride,
             FirstElement(gy) + static_cast<std::ptrdiff_t>(i) * gy.stride, cols,
             placed + i * cols);
  }

  float* out = buffer.data();
  const std::uint16_t* offsets = pixels.offsets.data();
  const std::size_t cell_count = pixels.cell_count;
  double squared_length[kCellCount];
  std::size_t folded = 0;
  for (const CellRun& run : pixels.runs) {
    WithFixedCellSize(run.pixels_per_cell, [&](auto size) CELLS_INLINE_LAMBDA {
      FoldRun<decltype(size)::value>(placed, run.cells, run.pixels_per_cell, &offsets, &folded, out,
                                     squared_length);
    });
  }
  // Each cell scaled to unit length; a cell of zeros (length 0) stays zeros,
  // which dividing by 1 keeps without a branch. The roots take a loop of
  // their own, which vectorises (this file is built without errno for sqrt).
  float norm[kCellCount];
  for (std::size_t k = 0; k < cell_count; ++k) {
    norm[k] = static_cast<float>(std::sqrt(squared_length[k]));
  }
  for (std::size_t k = 0; k < cell_count; ++k) {
    DivideCell<Lanes>(norm[k] == 0 ? 1.0f : norm[k], out + k * kBinCount);
  }
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(cell_count * kBinCount), buffer.end(),
            0.0f);
}

#if defined(__x86_64__) || defined(__i386__)
#define CELLS_HAVE_AVX2_VARIANT 1
__attribute__((target("avx2"))) void CellHistogramsAvx2(const Matrix<double>& gx,
                                                        const Matrix<double>& gy,
                                                        const CellPixels& pixels,
                                                        std::vector<float>& buffer) {
  CellHistogramsIn<EightLanes>(gx, gy, pixels, buffer);
}
#endif

void CellHistogramsBaseline(const Matrix<double>& gx, const Matrix<double>& gy,
                            const CellPixels& pixels, std::vector<float>& buffer) {
  CellHistogramsIn<TwoHalves>(gx, gy, pixels, buffer);
}

}  // namespace

bool ResolveCellPixels(const std::vector<Squares>& cells, int rows, int cols, CellPixels* pixels) {
  if (rows < 1 || cols < 1 || rows > kFrameSide || cols > kFrameSide) return false;
  if (cells.size() > static_cast<std::size_t>(kCellCount)) return false;
  pixels->rows = rows;
  pixels->cols = cols;
  pixels->cell_count = cells.size();
  pixels->offsets.clear();
  pixels->runs.clear();
  for (const Squares& cell : cells) {
    const bool empty = cell.first_row > cell.last_row || cell.first_col > cell.last_col;
    for (int i = cell.first_row; !empty && i <= cell.last_row; ++i) {
      for (int j = cell.first_col; j <= cell.last_col; ++j) {
        const std::int64_t row = MirrorIndex(i, rows);
        const std::int64_t col = MirrorIndex(j, cols);
        if (row < 0 || row >= rows || col < 0 || col >= cols) return false;
        pixels->offsets.push_back(static_cast<std::uint16_t>(row * cols + col));
      }
    }
    const int count =
        empty ? 0 : (cell.last_row - cell.first_row + 1) * (cell.last_col - cell.first_col + 1);
    if (pixels->runs.empty() || pixels->runs.back().pixels_per_cell != count) {
      pixels->runs.push_back(CellRun{0, count});
    }
    ++pixels->runs.back().cells;
  }
  return true;
}

int OrientationBin(double gx, double gy) {
  const Doubles x = {gx, gx};
  const Doubles y = {gy, gy};
  return BinOfLane(DecideDirections(x, y), x, y, 0);
}

bool CellHistogramsHaveAvx2() {
#ifdef CELLS_HAVE_AVX2_VARIANT
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

void CellHistograms(const Matrix<double>& gx, const Matrix<double>& gy, const CellPixels& pixels,
                    std::vector<float>& buffer, CellInstructions instructions) {
#ifdef CELLS_HAVE_AVX2_VARIANT
  if (instructions == CellInstructions::kBest && CellHistogramsHaveAvx2()) {
    CellHistogramsAvx2(gx, gy, pixels, buffer);
    return;
  }
#endif
  (void)instructions;
  CellHistogramsBaseline(gx, gy, pixels, buffer);
}
