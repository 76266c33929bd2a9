#pragma once
// One list's extraction, image by image. The matrices, the cells and the
// feature buffer are made once, at the working size that the list's first
// image fixes, and serve every image of the list.

#include <string>
#include <vector>

#include "extraction/cells/cell_histograms.h"
#include "extraction/cells/squares.h"
#include "extraction/gradients/matrix.h"
#include "extraction/sets/feature_set.h"

class BMP;

// Which code computes the vectors. Both give the same vectors, printed lines
// and errors, bit for bit.
enum class ExtractionPath {
  // Direct loops, and CellHistograms in place of Gradient, Angle and
  // Histogram, wherever the working size lets no step fail.
  kFastest,
  // GrayScale, Sobel_x and Sobel_y through the matrix accessors, Gradient,
  // Angle and Histogram: each step as written, for every size.
  kPlain,
};

// Replaces *image by the picture at path, keeping only the part that any
// working size reads, kFrameSide pixels a side: how a list's pictures are
// read until one fixes the working size. The sides stay the file's, so a
// larger picture still fails as it must. False when the file could not be
// read as a picture.
bool ReadWithinFrame(const std::string& path, BMP* image);

class ImageFeatures {
 public:
  // The working size is the first image's TellHeight() rows by TellWidth()
  // columns. A side above kFrameSide fails here, the way the filters would
  // fail on it (after GrayScale's reads of the picture), without allocating
  // anything of the picture's size.
  // The vectors are the set's (FeatureCount(set) values); the extended set
  // reads the pictures exactly as the classic one does.
  ImageFeatures(const BMP& first, ExtractionPath path, FeatureSet set = FeatureSet::kClassic);

  // The image's features, read at the working size. The result is
  // overwritten by the next call. Throws as the steps do; sides below 16
  // fail on the first image.
  const std::vector<float>& Compute(const BMP& image);

  // Replaces *image by the picture at path, keeping only the part that
  // Compute reads at the working size. False when the file could not be read
  // as a picture.
  bool ReadPicture(const std::string& path, BMP* image) const;

  // The last image's intensity matrix (GrayScale's), rows() x cols().
  const Matrix<double>& intensity() const { return intensity_; }

  int rows() const { return rows_; }
  int cols() const { return cols_; }

 private:
  const std::vector<float>& ComputeClassic(const BMP& image);

  int rows_;
  int cols_;
  std::vector<Squares> cells_;
  CellPixels pixels_;
  bool fastest_;
  bool resolved_;  // pixels_ holds the cells' pixels
  FeatureSet set_;
  Matrix<double> intensity_;
  Matrix<double> gx_;
  Matrix<double> gy_;
  Matrix<double> magnitude_;
  Matrix<double> direction_;
  std::vector<float> buffer_;
  std::vector<float> extended_;  // the extended set's vector, made from buffer_
};
