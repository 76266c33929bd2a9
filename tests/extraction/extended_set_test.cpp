// The extended set against a derivation written out plainly here: the
// intensities taken from the pictures' own pixels, the responses, squared
// lengths and directions of the plain steps, every cell's pixels read through
// the mirroring accessor and binned by BinOf, then the sums, their scaled
// roots and the frame's blocks exactly as the set is defined. Bit for bit, at
// every working size, with later pictures of other sizes, on every kind of
// processor the code takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "extraction/cells/histogram.h"
#include "extraction/cells/squares.h"
#include "extraction/gradients/gradient.h"
#include "extraction/gradients/sobel.h"
#include "extraction/image_features.h"
#include "extraction/sets/extended_features.h"
#include "extraction/sets/feature_set.h"
#include "feature_test_support.h"
#include "tests/support/standard_output.h"

namespace {

using feature_test::FirstDifference;
using feature_test::MakePicture;

// Intensity of matrix element (i, j) for a list whose working size is rows x
// cols: the frame's index mirrored into the working size, then the picture's
// pixel at x = row, y = column, coordinates beyond the picture moved to its
// edge.
double PlainIntensity(const BMP& picture, int rows, int cols, int i, int j) {
  int row = i < rows ? i : 2 * rows - i - 1;
  int col = j < cols ? j : 2 * cols - j - 1;
  row = std::min(row, picture.TellWidth() - 1);
  col = std::min(col, picture.TellHeight() - 1);
  const RGBApixel p = picture.GetPixel(row, col);
  return 0.299 * p.Red + 0.587 * p.Green + 0.114 * p.Blue;
}

std::vector<float> PlainExtended(const BMP& picture, int rows, int cols) {
  Matrix<double> intensity(rows, cols);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) intensity(i, j) = PlainIntensity(picture, rows, cols, i, j);
  }
  Matrix<double> gx(rows, cols), gy(rows, cols), magnitude(rows, cols), direction(rows, cols);
  Sobel_x_ThroughAccessors(intensity, gx);
  Sobel_y_ThroughAccessors(intensity, gy);
  Gradient(gx, gy, magnitude);
  Angle(gx, gy, direction);
  const Matrix<double>& m = magnitude;  // read through the mirroring accessor
  const Matrix<double>& d = direction;

  std::vector<float> out(kExtendedFeatureCount, 0.0f);
  std::vector<Squares> cells;
  InitializeSquares(cells);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    for (int i = cells[k].first_row; i <= cells[k].last_row; ++i) {
      for (int j = cells[k].first_col; j <= cells[k].last_col; ++j) {
        // The length: the float root of the squared length as a float.
        const float length = std::sqrt(static_cast<float>(m(i, j)));
        out[k * kBinCount + BinOf(d(i, j), kBinCount)] += length;
      }
    }
  }
  double total = 0;
  for (int k = 0; k < kFeatureCount; ++k) total += out[k];
  const float scale = total > 0 ? static_cast<float>(kHistogramLength / std::sqrt(total)) : 0.0f;
  for (int k = 0; k < kFeatureCount; ++k) out[k] = std::sqrt(out[k]) * scale;

  for (int a = 0; a < kPixelSide; ++a) {
    for (int b = 0; b < kPixelSide; ++b) {
      double sum = 0;
      for (int i = 0; i < kPixelBlock; ++i) {
        for (int j = 0; j < kPixelBlock; ++j) {
          sum += PlainIntensity(picture, rows, cols, kPixelBlock * a + i, kPixelBlock * b + j);
        }
      }
      out[kFeatureCount + a * kPixelSide + b] = static_cast<float>(sum * kPixelScale);
    }
  }
  return out;
}

void ExpectPlainDerivation(const std::vector<BMP>& pictures, CellInstructions instructions) {
  CoutCapture quiet;  // the BMP layer's warnings for the later pictures' edges
  const int rows = pictures.front().TellHeight();
  const int cols = pictures.front().TellWidth();
  // The extraction of the set on both paths, and the derivation by the
  // instructions given from the classic extraction's responses.
  ImageFeatures extended(pictures.front(), ExtractionPath::kFastest, FeatureSet::kExtended);
  ImageFeatures plain_path(pictures.front(), ExtractionPath::kPlain, FeatureSet::kExtended);
  std::vector<Squares> cells;
  InitializeSquares(cells);
  CellPixels pixels;
  ASSERT_TRUE(ResolveCellPixels(cells, rows, cols, &pixels));
  Matrix<double> gx(rows, cols), gy(rows, cols);
  ImageFeatures extraction(pictures.front(), ExtractionPath::kFastest);
  std::vector<float> derived;
  for (std::size_t n = 0; n < pictures.size(); ++n) {
    SCOPED_TRACE("picture " + std::to_string(n));
    const std::vector<float> plain = PlainExtended(pictures[n], rows, cols);
    extraction.Compute(pictures[n]);
    Sobel_x(extraction.intensity(), gx);
    Sobel_y(extraction.intensity(), gy);
    ExtendedFeatures(gx, gy, pixels, extraction.intensity(), &derived, instructions);
    const std::vector<float>* const made_all[] = {&extended.Compute(pictures[n]),
                                                  &plain_path.Compute(pictures[n]), &derived};
    for (const std::vector<float>* made : made_all) {
      const long at = FirstDifference(*made, plain);
      ASSERT_EQ(at, -1) << "made " << made->at(at < 0 ? 0 : at) << " plain "
                        << plain.at(at < 0 ? 0 : at);
    }
  }
}

TEST(ExtendedSet, IsItsPlainDerivationAtEveryWorkingSize) {
  const auto patterns = feature_test::Patterns();
  const int later_sides[][2] = {{1, 1}, {8, 5}, {40, 36}, {33, 12}};
  for (int width = 16; width <= 32; ++width) {
    for (int height = 16; height <= 32; ++height) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
      std::vector<BMP> pictures;
      for (const auto& pattern : patterns) {
        pictures.push_back(MakePicture(width, height, pattern.pixel));
      }
      for (const auto& sides : later_sides) {
        pictures.push_back(MakePicture(sides[0], sides[1], patterns.back().pixel));
      }
      ExpectPlainDerivation(pictures, CellInstructions::kBest);
      ExpectPlainDerivation(pictures, CellInstructions::kBaseline);
    }
  }
}

// The extraction hands out the set's vector: for a flat picture no
// histograms and its one intensity all over the frame; for any other the
// histograms' roots at the set's length, then the frame's blocks, mirrored
// beyond the picture.
TEST(ExtendedSet, ExtractionGivesHistogramsThenTheFramesIntensities) {
  const struct {
    const char* name;
    int level;  // of a flat picture; -1: the pattern
    feature_test::PixelAt pixel;
  } cases[] = {
      {"black", 0, [](int, int) { return feature_test::Gray(0); }},
      {"white", 255, [](int, int) { return feature_test::Gray(255); }},
      {"grey", 117, [](int, int) { return feature_test::Gray(117); }},
      {"disc", -1,
       [](int x, int y) {
         return feature_test::Gray((x - 14) * (x - 14) + (y - 12) * (y - 12) < 60 ? 220 : 20);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BMP picture = MakePicture(28, 28, c.pixel);
    ImageFeatures classic(picture, ExtractionPath::kFastest);
    const std::vector<float> h = classic.Compute(picture);
    ImageFeatures extended(picture, ExtractionPath::kFastest, FeatureSet::kExtended);
    const std::vector<float>& v = extended.Compute(picture);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(kExtendedFeatureCount));
    double squares = 0;
    for (int k = 0; k < kFeatureCount; ++k) {
      squares += double{v[k]} * v[k];
      // A bin where the classic set keeps a length has at least that length.
      if (h[k] > 0) {
        ASSERT_GT(v[k], 0) << k;
      }
      if (c.level >= 0) {
        ASSERT_EQ(v[k], 0) << k;
      }
    }
    // The histograms' roots as one vector of the set's length, or none at all.
    EXPECT_NEAR(squares, c.level >= 0 ? 0 : kHistogramLength * kHistogramLength, 1e-3);
    if (c.level >= 0) {
      for (int k = kFeatureCount; k < kExtendedFeatureCount; ++k) {
        ASSERT_FLOAT_EQ(v[k], static_cast<float>(c.level * kPixelBlock * kPixelBlock * kPixelScale))
            << k;
      }
    } else {
      // Block (a, b) holds the picture's x = 2a, 2a + 1 and y = 2b, 2b + 1:
      // inside the disc around x = 14, y = 12, outside it at the corner;
      // beyond the 28 pixels the mirror image of the picture's last ones,
      // so block 15 is block 12 (x 30, 31 read 25, 24).
      const auto block = [&v](int a, int b) { return v[kFeatureCount + a * kPixelSide + b]; };
      EXPECT_FLOAT_EQ(block(7, 6), 4 * 220 * kPixelScale);
      EXPECT_FLOAT_EQ(block(0, 0), 4 * 20 * kPixelScale);
      for (int b = 0; b < kPixelSide; ++b) {
        EXPECT_EQ(block(15, b), block(12, b)) << b;
        EXPECT_EQ(block(b, 15), block(b, 12)) << b;
      }
    }
  }
}

}  // namespace
