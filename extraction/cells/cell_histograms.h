#pragma once
// The per-image work after the derivative filters, in one pass and without a
// direction matrix: Gradient, Angle and Histogram (bins, then normalisation)
// give exactly these vectors, bit for bit, and take several times longer.
// Only for working sizes where none of those steps can fail; the cells'
// pixels are resolved through the mirror rule once per list.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "extraction/gradients/matrix.h"
#include "extraction/cells/squares.h"

// Consecutive cells of the same number of pixels.
struct CellRun {
  std::size_t cells = 0;
  int pixels_per_cell = 0;
};

// Every cell's pixels, in cell order and scan order within a cell: the
// pixel's offset into a rows x cols matrix. The runs, in order, tell how many
// of them each cell has.
struct CellPixels {
  int rows = 0;
  int cols = 0;
  std::size_t cell_count = 0;
  std::vector<std::uint16_t> offsets;
  std::vector<CellRun> runs;
};

// False, leaving *pixels unspecified, when a side is outside 1..kFrameSide, a
// cell reaches a pixel that MirrorIndex does not bring inside (where the
// read-only accessor fails), or there are more cells than the layout's.
bool ResolveCellPixels(const std::vector<Squares>& cells, int rows, int cols, CellPixels* pixels);

// Bin (of kBinCount) of the direction atan2(gy, gx) under the histogram's rule,
// by the code CellHistograms bins with. Decided from the signs and
// tan(pi / 8) unless the direction lies within about 1e-9 of a bin boundary,
// where atan2 itself decides.
int OrientationBin(double gx, double gy);

// Which instructions CellHistograms may use; the vectors are the same bits
// either way.
enum class CellInstructions {
  kBest,      // AVX2 where the processor has it
  kBaseline,  // what every x86-64 processor has
};

// Whether the processor has AVX2, which kBest then uses.
bool CellHistogramsHaveAvx2();

// Overwrites buffer (cell count * kBinCount floats) with the image's normalised
// histograms; gx and gy must cover pixels.rows x pixels.cols.
void CellHistograms(const Matrix<double>& gx, const Matrix<double>& gy, const CellPixels& pixels,
                    std::vector<float>& buffer,
                    CellInstructions instructions = CellInstructions::kBest);
