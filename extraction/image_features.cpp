#include "extraction/image_features.h"

#include <algorithm>
#include <stdexcept>

#include "bmp/bmp.h"
#include "extraction/cells/histogram.h"
#include "extraction/feature_layout.h"
#include "extraction/gradients/gradient.h"
#include "extraction/gradients/gray_scale.h"
#include "extraction/gradients/sobel.h"
#include "extraction/sets/extended_features.h"

namespace {

// The first image's height; a picture the filters cannot take fails here.
int CheckedRows(const BMP& first) {
  const int rows = first.TellHeight();
  const int cols = first.TellWidth();
  if (rows > kFrameSide || cols > kFrameSide) {
    ReadLikeGrayScale(&first, rows, cols);
    first.ReportClampedReads();
    Sobel_x_FailOversized(rows, cols);
  }
  return rows;
}

std::vector<Squares> Cells() {
  std::vector<Squares> cells;
  InitializeSquares(cells);
  return cells;
}

// Sides from 16 to kFrameSide: every step's reads and writes stay inside,
// so the fastest code may run.
bool ResolveForFastest(const std::vector<Squares>& cells, int rows, int cols, CellPixels* pixels) {
  return rows >= 2 && cols >= 2 && ResolveCellPixels(cells, rows, cols, pixels);
}

}  // namespace

bool ReadWithinFrame(const std::string& path, BMP* image) {
  return ReadForGrayScale(path, kFrameSide, kFrameSide, image);
}

ImageFeatures::ImageFeatures(const BMP& first, ExtractionPath path, FeatureSet set)
    : rows_(CheckedRows(first)),
      cols_(first.TellWidth()),
      cells_(Cells()),
      fastest_(path == ExtractionPath::kFastest &&
               ResolveForFastest(cells_, rows_, cols_, &pixels_)),
      // The extended set takes the cells' pixels on either path; at a size
      // where they cannot be resolved the classic steps fail first.
      resolved_(fastest_ || (set == FeatureSet::kExtended &&
                             ResolveForFastest(cells_, rows_, cols_, &pixels_))),
      set_(set),
      intensity_(rows_, cols_),
      gx_(rows_, cols_),
      gy_(rows_, cols_),
      magnitude_(fastest_ ? 0 : rows_, fastest_ ? 0 : cols_),
      direction_(fastest_ ? 0 : rows_, fastest_ ? 0 : cols_),
      buffer_(cells_.size() * kBinCount, 0.0f),
      extended_(set == FeatureSet::kExtended ? kExtendedFeatureCount : 0) {}

const std::vector<float>& ImageFeatures::Compute(const BMP& image) {
  if (set_ == FeatureSet::kClassic) return ComputeClassic(image);
  if (fastest_) {
    GrayScale(&image, intensity_);
    image.ReportClampedReads();
    Sobel_x(intensity_, gx_);
    Sobel_y(intensity_, gy_);
  } else {
    // The classic steps as written, which fail wherever the working size
    // does, with their lines; their responses are the fast filters'.
    ComputeClassic(image);
    if (!resolved_) throw std::logic_error("ImageFeatures: no cells at this working size");
  }
  ExtendedFeatures(gx_, gy_, pixels_, intensity_, &extended_);
  return extended_;
}

const std::vector<float>& ImageFeatures::ComputeClassic(const BMP& image) {
  GrayScale(&image, intensity_);
  image.ReportClampedReads();  // the reads beyond the BMP layer's warning limit, if any
  if (fastest_) {
    Sobel_x(intensity_, gx_);
    Sobel_y(intensity_, gy_);
    CellHistograms(gx_, gy_, pixels_, buffer_);  // writes every value: nothing to clear
    return buffer_;
  }
  Sobel_x_ThroughAccessors(intensity_, gx_);
  Sobel_y_ThroughAccessors(intensity_, gy_);
  Gradient(gx_, gy_, magnitude_);
  Angle(gx_, gy_, direction_);
  // Bins no pixel reaches would otherwise carry the previous image's values,
  // making a vector depend on its position in the list.
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
  Histogram(magnitude_, direction_, cells_, kBinCount, buffer_);
  return buffer_;
}

bool ImageFeatures::ReadPicture(const std::string& path, BMP* image) const {
  return ReadForGrayScale(path, rows_, cols_, image);
}
