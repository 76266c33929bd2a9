// Feature vectors: gradient-orientation histograms over a fixed list of cells.
//
// Layout. 952 cells x 8 bins = 7616 floats; cell k owns elements 8k .. 8k + 7
// (cell order: InitializeSquares). Each cell's 8 values are scaled to unit
// length, and a cell of zeros stays zeros.
//
// Axes. The intensity matrix is the picture transposed: matrix row i is the
// picture's x (from the left), column j its y (from the top). gx (Sobel_x)
// differentiates along j, next minus previous; gy (Sobel_y) along i, previous
// minus next: in the picture, gx grows with intensity rising downwards and gy
// with intensity rising to the left. The direction is atan2(gy, gx) in
// [-pi, pi] (0: brighter below, pi/2: brighter to the left), and bin 4 + k holds
// the directions nearest k * pi / 4 for k = -3 .. 3, bin 0 those nearest +-pi;
// a direction exactly between two goes to the bin farther from 0.
//
// The first image fixes the working size for the whole list; every image is
// read at that size.

#include "extraction/extract_features.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "bmp/bmp.h"
#include "extraction/cells/cell_histograms.h"
#include "extraction/gradients/gradient.h"
#include "extraction/gradients/gray_scale.h"
#include "extraction/cells/histogram.h"
#include "extraction/gradients/matrix.h"
#include "extraction/gradients/sobel.h"
#include "extraction/cells/squares.h"

namespace {

constexpr int kBinCount = 8;
constexpr int kScratchSide = 32;

// A first image with a side above 32 always fails in Sobel_x, at its first
// write outside the 32 x 32 scratch. Replays the run up to there, the kit's
// reads (and warnings) of GrayScale and then the report, without allocating
// five matrices of the picture's size.
[[noreturn]] void FailOversized(const BMP* image, int rows, int cols) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) image->GetPixel(i, j);
  }
  // Pass 1 writes rows 1 .. rows - 2 (row-major), pass 2 rows 0 and rows - 1.
  int row = kScratchSide;
  int col = 0;
  if (cols > kScratchSide) {
    row = rows >= 3 ? 1 : 0;
    col = kScratchSide;
  }
  Matrix<double> scratch(kScratchSide, kScratchSide);
  scratch(row, col, 0);  // prints the report and throws
  throw std::string("Out of bounds. Operator ().");  // not reached
}

// Sizes at which a step fails: the plain steps, one after another, so that
// the first image fails at exactly the access where it must.
void ExtractChecked(const TDataSet& data_set, const std::vector<Squares>& cells, int rows,
                    int cols, std::vector<float>& buffer, TFeatures* features) {
  Matrix<double> intensity(rows, cols);
  Matrix<double> gx(rows, cols);
  Matrix<double> gy(rows, cols);
  Matrix<double> magnitude(rows, cols);
  Matrix<double> direction(rows, cols);
  for (const auto& [image, label] : data_set) {
    GrayScale(image, intensity);
    Sobel_x(intensity, gx);
    Sobel_y(intensity, gy);
    Gradient(gx, gy, magnitude);
    Angle(gx, gy, direction);
    // Bins no pixel reaches would otherwise carry the previous image's
    // values, making a vector depend on its position in the list.
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    Histogram(magnitude, direction, cells, kBinCount, buffer);
    features->emplace_back(buffer, label);
  }
}

void Extract(const TDataSet& data_set, TFeatures* features) {
  if (data_set.empty()) return;  // no first image to size the matrices by
  const BMP* first = data_set.front().first;
  const int rows = first->TellHeight();
  const int cols = first->TellWidth();
  if (rows > kScratchSide || cols > kScratchSide) FailOversized(first, rows, cols);

  std::vector<Squares> cells;
  InitializeSquares(cells);
  std::vector<float> buffer(cells.size() * kBinCount, 0.0f);
  // Room for the whole list up front, but still growing geometrically for
  // callers that append a list at a time.
  const std::size_t needed = features->size() + data_set.size();
  if (features->capacity() < needed) features->reserve(std::max(needed, 2 * features->capacity()));

  // Sides of 16 to 32: no access of any step can fail, so the filters run
  // unchecked and CellHistograms stands in for Gradient, Angle and Histogram.
  CellPixels pixels;
  if (rows < 2 || cols < 2 || !ResolveCellPixels(cells, rows, cols, &pixels)) {
    ExtractChecked(data_set, cells, rows, cols, buffer, features);
    return;
  }
  Matrix<double> intensity(rows, cols);
  Matrix<double> gx(rows, cols);
  Matrix<double> gy(rows, cols);
  for (const auto& [image, label] : data_set) {
    GrayScale(image, intensity);
    Sobel_x(intensity, gx);
    Sobel_y(intensity, gy);
    CellHistograms(gx, gy, pixels, buffer);  // starts from a zeroed buffer
    features->emplace_back(buffer, label);
  }
}

}  // namespace

void ExtractFeatures(const TDataSet& data_set, TFeatures* features) {
  try {
    Extract(data_set, features);
  } catch (const std::string& error) {
    std::cout << "Error. " << error << std::endl
              << "Program will be terminated." << std::endl
              << std::endl;
    throw error;
  } catch (const std::exception& error) {
    std::cout << "Fatal error. " << error.what() << std::endl << std::endl;
    throw std::exception(error);
  } catch (...) {
    std::cout << "Fatal error. Unexpected exception." << std::endl << std::endl;
    throw std::string("Unexpected exception during extracting features.");
  }
}
