#include "extraction/gradients/gray_scale.h"

#include "bmp/bmp.h"

namespace {

double Intensity(const RGBApixel& pixel) {
  return 0.299 * pixel.Red + 0.587 * pixel.Green + 0.114 * pixel.Blue;
}

}  // namespace

void GrayScale(const BMP* image, Matrix<double>& intensity) {
  const int rows = intensity.n_rows;
  const int cols = intensity.n_cols;
  if (CoversExtent(intensity, rows, cols)) {
    double* out = FirstElement(intensity);
    for (int i = 0; i < rows; ++i) {
      double* out_row = out + static_cast<std::ptrdiff_t>(i) * intensity.stride;
      for (int j = 0; j < cols; ++j) out_row[j] = Intensity(image->GetPixel(i, j));
    }
    return;
  }
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) intensity(i, j, 0) = Intensity(image->GetPixel(i, j));
  }
}
