// The extended set against a derivation written out plainly here: the
// classic vectors as the plain extraction gives them, the intensities taken
// from the pictures' own pixels, then the roots and the frame's pixels exactly
// as the set is defined. Bit for bit, at every working size, with later
// pictures of other sizes, on every kind of processor the code takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "extraction/extract_features.h"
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

std::vector<float> PlainExtended(const std::vector<float>& classic, const BMP& picture, int rows,
                                 int cols) {
  std::vector<float> out(kExtendedFeatureCount, 0.0f);
  for (int k = 0; k < kFeatureCount; ++k) {
    // The root in double, rounded once: the float root, as IEEE defines it;
    // then a quarter of it, exactly.
    out[k] = static_cast<float>(std::sqrt(static_cast<double>(classic[k]))) / 4;
  }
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

void ExpectPlainDerivation(const std::vector<BMP>& pictures, ExtendInstructions instructions) {
  TDataSet data_set;
  for (const BMP& picture : pictures) data_set.emplace_back(const_cast<BMP*>(&picture), 0);
  TFeatures classic;
  CoutCapture quiet;  // the BMP layer's warnings for the later pictures' edges
  ExtractFeaturesPlain(data_set, &classic);
  ASSERT_EQ(classic.size(), pictures.size());
  const int rows = pictures.front().TellHeight();
  const int cols = pictures.front().TellWidth();
  // The extraction of the set, and the derivation by the instructions given
  // from the classic extraction's vector and intensities.
  ImageFeatures extended(pictures.front(), ExtractionPath::kFastest, FeatureSet::kExtended);
  ImageFeatures extraction(pictures.front(), ExtractionPath::kFastest);
  std::vector<float> derived;
  for (std::size_t n = 0; n < pictures.size(); ++n) {
    SCOPED_TRACE("picture " + std::to_string(n));
    const std::vector<float> plain = PlainExtended(classic[n].first, pictures[n], rows, cols);
    ExtendFeatures(extraction.Compute(pictures[n]), extraction.intensity(), &derived, instructions);
    const std::vector<float>* const made_both[] = {&extended.Compute(pictures[n]), &derived};
    for (const std::vector<float>* made : made_both) {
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
      ExpectPlainDerivation(pictures, ExtendInstructions::kBest);
      ExpectPlainDerivation(pictures, ExtendInstructions::kBaseline);
    }
  }
}

// The extraction hands out the derived vector: for a flat picture no
// histograms and its one intensity all over the frame; for any other the
// roots of the classic values, then the frame's blocks, mirrored beyond the
// picture.
TEST(ExtendedSet, ExtractionGivesRootsThenTheFramesIntensities) {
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
    for (int k = 0; k < kFeatureCount; ++k) {
      ASSERT_NEAR(16 * double{v[k]} * v[k], h[k], 1e-6) << k;
      if (c.level >= 0) {
        ASSERT_EQ(v[k], 0) << k;
      }
    }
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
