#include "extraction/gradients/gray_scale.h"

#include <cassert>
#include <cstddef>

#include "bmp/bmp.h"

namespace {

double Intensity(const RGBApixel& pixel) {
  return 0.299 * pixel.Red + 0.587 * pixel.Green + 0.114 * pixel.Blue;
}

// Intensity's three products for every channel value, so that a pixel costs
// two additions: the same products, summed in the same order.
struct ChannelProducts {
  double red[256];
  double green[256];
  double blue[256];
};

const ChannelProducts& Products() {
  static const ChannelProducts products = [] {
    ChannelProducts made;
    for (int v = 0; v < 256; ++v) {
      made.red[v] = 0.299 * v;
      made.green[v] = 0.587 * v;
      made.blue[v] = 0.114 * v;
    }
    return made;
  }();
  return products;
}

// Calls use(i, j, pixel) for matrix row i (the picture's x) outer and column
// j (its y) inner.
template <typename Use>
void ReadTransposed(const BMP* image, int rows, int cols, Use use) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) use(i, j, image->GetPixel(i, j));
  }
}

}  // namespace

void GrayScale(const BMP* image, Matrix<double>& intensity) {
  // Every matrix covers its own storage (construction makes no other kind),
  // so the elements can be written directly.
  const int rows = intensity.n_rows;
  const int cols = intensity.n_cols;
  assert(CoversExtent(intensity, rows, cols));
  double* out = FirstElement(intensity);
  const std::ptrdiff_t stride = intensity.stride;
  // A picture that holds every pixel read needs no edge rule.
  std::size_t row_stride = 0;
  if (const RGBApixel* pixels = image->DirectPixels(rows, cols, &row_stride)) {
    const ChannelProducts& products = Products();
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j) {
        const RGBApixel& pixel = pixels[static_cast<std::size_t>(j) * row_stride + i];
        out[i * stride + j] =
            products.red[pixel.Red] + products.green[pixel.Green] + products.blue[pixel.Blue];
      }
    }
    return;
  }
  ReadTransposed(image, rows, cols, [out, stride](int i, int j, const RGBApixel& pixel) {
    out[i * stride + j] = Intensity(pixel);
  });
}

void ReadLikeGrayScale(const BMP* image, int rows, int cols) {
  ReadTransposed(image, rows, cols, [](int, int, const RGBApixel&) {});
}

bool ReadForGrayScale(const std::string& path, int rows, int cols, BMP* image) {
  // The transposed read: matrix rows run along the picture's x, its columns.
  return image->ReadTopLeft(path, rows, cols);
}
