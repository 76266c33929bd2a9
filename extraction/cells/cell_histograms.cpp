#include "extraction/cells/cell_histograms.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstddef>

#include "extraction/cells/histogram.h"
#include "extraction/feature_layout.h"

namespace {

// The read-only accessor's rule on a matrix that covers its storage.
int Mirror(int index, int size) {
  if (index < 0) index = -index - 1;
  if (index >= size) index = 2 * size - index - 1;
  return index;
}

bool InMirrorReach(int first, int last, int size) {
  return first >= -2 * size && last <= 2 * size - 1;
}

// Normalize_Histogram for cells of whole numbers below 2^24, as squared
// lengths of truncated gradients are: every square and every sum of eight is
// a whole number below 2^53, exact in a double, so the sum can be taken as a
// tree that vectorises instead of in bin order, to the same bits.
void NormalizeWholeNumberCells(float* values, std::size_t cell_count) {
  static_assert(kBinCount == 8, "the tree halves eight values three times");
  for (std::size_t k = 0; k < cell_count; ++k) {
    float* cell = values + k * kBinCount;
    double sum[kBinCount];
    for (int b = 0; b < kBinCount; ++b) sum[b] = static_cast<double>(cell[b]) * cell[b];
    for (int half = kBinCount / 2; half > 0; half /= 2) {
      for (int b = 0; b < half; ++b) sum[b] += sum[b + half];
    }
    const float norm = static_cast<float>(std::sqrt(sum[0]));
    if (norm == 0) continue;  // zeros stay zeros
    for (int b = 0; b < kBinCount; ++b) cell[b] = cell[b] / norm;
  }
}

}  // namespace

bool ResolveCellPixels(const std::vector<Squares>& cells, int rows, int cols, CellPixels* pixels) {
  if (rows < 1 || cols < 1 || rows > kFrameSide || cols > kFrameSide) return false;
  if (cells.size() * kBinCount > UINT16_MAX) return false;
  pixels->rows = rows;
  pixels->cols = cols;
  pixels->cell_count = cells.size();
  pixels->offsets.clear();
  pixels->cell_starts.clear();
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Squares& cell = cells[k];
    if (cell.first_row > cell.last_row || cell.first_col > cell.last_col) continue;
    if (!InMirrorReach(cell.first_row, cell.last_row, rows) ||
        !InMirrorReach(cell.first_col, cell.last_col, cols)) {
      return false;
    }
    for (int i = cell.first_row; i <= cell.last_row; ++i) {
      for (int j = cell.first_col; j <= cell.last_col; ++j) {
        pixels->offsets.push_back(
            static_cast<std::uint16_t>(Mirror(i, rows) * cols + Mirror(j, cols)));
        pixels->cell_starts.push_back(static_cast<std::uint16_t>(k * kBinCount));
      }
    }
  }
  return true;
}

int OrientationBin(double gx, double gy) {
  // Within a quadrant, the angle phi from the x axis is below pi/8 when
  // below_eighth < 0 and above 3pi/8 when above_three_eighths < 0. Their
  // rounding errors are near 1e-16 * scale, far inside the margin, and atan2
  // plus the division by w move a boundary by about 1e-15: outside the margin
  // the signs decide what atan2 would.
  constexpr double kTanEighth = 0.41421356237309504880;  // tan(pi / 8)
  constexpr double kRelativeMargin = 1e-9;
  constexpr double kSmallestScale = 1e-290;  // keeps the products clear of subnormals
  const double ax = std::fabs(gx);
  const double ay = std::fabs(gy);
  const double scale = ax + ay;
  const double below_eighth = ay - kTanEighth * ax;
  const double above_three_eighths = ax - kTanEighth * ay;
  const double margin = kRelativeMargin * scale;
  // No gradient, common in flat parts of a picture: atan2 gives +-0 for a
  // positive zero gx (bin 4) and +-pi for a negative one (bin 0).
  if (scale == 0) return std::signbit(gx) ? 0 : 4;
  // Also takes infinities, NaNs and the tiniest values.
  if (!(scale >= kSmallestScale) || !(std::fabs(below_eighth) > margin) ||
      !(std::fabs(above_three_eighths) > margin)) {
    return BinOf(std::atan2(gy, gx), kBinCount);
  }
  // The number of boundaries phi has passed (beyond 3pi/8 is beyond pi/8);
  // summed rather than branched, as a noisy picture's zones are unpredictable.
  const int zone = (below_eighth > 0) + (above_three_eighths < 0);
  // [gy < 0][gx < 0][zone]: directions near 0, pi/4, pi/2, 3pi/4, pi and the
  // negative ones (bin 4 + k for k * pi / 4, bin 0 for +-pi).
  static_assert(kBinCount == 8, "the table holds the 8-bin layout");
  static constexpr int kBinOf[2][2][3] = {{{4, 5, 6}, {0, 7, 6}}, {{4, 3, 2}, {0, 1, 2}}};
  return kBinOf[gy < 0][gx < 0][zone];
}

void CellHistograms(const Matrix<double>& gx, const Matrix<double>& gy, const CellPixels& pixels,
                    std::vector<float>& buffer) {
  assert(buffer.size() >= pixels.cell_count * kBinCount);
  constexpr int kMaxPixels = kFrameSide * kFrameSide;
  std::uint8_t bin[kMaxPixels];
  float value[kMaxPixels];
  const int rows = pixels.rows;
  const int cols = pixels.cols;
  for (int i = 0; i < rows; ++i) {
    const double* x_row = FirstElement(gx) + static_cast<std::ptrdiff_t>(i) * gx.stride;
    const double* y_row = FirstElement(gy) + static_cast<std::ptrdiff_t>(i) * gy.stride;
    for (int j = 0; j < cols; ++j) {
      // Gradient's squared length of the truncated responses, |.| as a float.
      const std::int32_t x = static_cast<std::int32_t>(x_row[j]);
      const std::int32_t y = static_cast<std::int32_t>(y_row[j]);
      value[i * cols + j] = static_cast<float>(std::fabs(static_cast<double>(x * x + y * y)));
      bin[i * cols + j] = static_cast<std::uint8_t>(OrientationBin(x_row[j], y_row[j]));
    }
  }

  std::fill(buffer.begin(), buffer.end(), 0.0f);
  float* out = buffer.data();
  const std::uint16_t* offsets = pixels.offsets.data();
  const std::uint16_t* cell_starts = pixels.cell_starts.data();
  // One flat loop over all cells' pixels: cells of two or three pixels would
  // make a loop per cell mostly loop exits.
  for (std::size_t p = 0; p < pixels.offsets.size(); ++p) {
    const int offset = offsets[p];
    out[cell_starts[p] + bin[offset]] = value[offset];  // the last pixel of a bin wins
  }
  NormalizeWholeNumberCells(out, buffer.size() / kBinCount);
}
