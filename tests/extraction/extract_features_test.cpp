// ExtractFeatures: the output list, the failure lines and what is raised,
// later images of other sizes, and independence from the images before.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "extraction/extract_features.h"
#include "feature_test_support.h"
#include "tests/support/standard_output.h"

namespace {

using feature_test::Gray;
using feature_test::MakePicture;

// The arithmetic is unsigned, so large products wrap instead of overflowing a signed int, and the
// same (x, y) gives the same pixel on every run. The three colour bytes come from different bits
// of v: at (0, 0) v is 17, which gives 2, 0 and 0.
RGBApixel Noise(int x, int y) {
  const unsigned v =
      (static_cast<unsigned>(x) * 2654435761u) ^ (static_cast<unsigned>(y) * 40503u + 17u);
  return RGBApixel{static_cast<std::uint8_t>(v >> 3), static_cast<std::uint8_t>(v >> 11),
                   static_cast<std::uint8_t>(v >> 19), 0};
}

RGBApixel Disc(int x, int y) {
  // The comparison is strict: (19, 15) has squared distance 49 and is bright, (19, 16) has 50 and
  // is dark.
  return Gray((x - 12) * (x - 12) + (y - 15) * (y - 15) < 50 ? 230 : 10);
}

// Starts from an empty list, so entry n of the result belongs to image n of the data set. A raised
// text passes through to the caller.
TFeatures Extract(const TDataSet& data_set) {
  TFeatures features;
  ExtractFeatures(data_set, &features);
  return features;
}

TEST(ExtractFeatures, OneVectorOfThe7616PerImageLabelsInOrderAppended) {
  BMP a = MakePicture(28, 28, Noise);
  BMP b = MakePicture(28, 28, Disc);
  // An entry of another length and label is already there, to show that extraction appends behind
  // it and leaves its label alone.
  TFeatures features(1, {std::vector<float>{1.5f}, 99});
  ExtractFeatures(TDataSet{{&a, 7}, {&b, -3}, {&a, 7}}, &features);
  ASSERT_EQ(features.size(), 4u);
  EXPECT_EQ(features[0].second, 99);
  EXPECT_EQ(features[1].second, 7);
  EXPECT_EQ(features[2].second, -3);
  EXPECT_EQ(features[3].second, 7);
  // 7616 is 952 cells times 8 bins. The loop starts at 1 because entry 0 is the one-value vector
  // put in beforehand.
  for (std::size_t n = 1; n < features.size(); ++n) EXPECT_EQ(features[n].first.size(), 7616u);
}

TEST(ExtractFeatures, EmptyListAppendsNothing) {
  CoutCapture capture;
  EXPECT_TRUE(Extract(TDataSet{}).empty());
  EXPECT_EQ(capture.Text(), "");
}

// Each cell is scaled to unit length, or stays all zero; nothing else.
TEST(ExtractFeatures, CellsAreUnitLengthOrZeroAndNeverNaN) {
  BMP uniform = MakePicture(28, 28, [](int, int) { return Gray(140); });
  BMP noise = MakePicture(32, 32, Noise);
  BMP disc = MakePicture(16, 16, Disc);
  for (BMP* picture : {&uniform, &noise, &disc}) {
    // Each picture is the first of its own list, so 28, 32 and 16 each serve as a working size.
    const TFeatures features = Extract(TDataSet{{picture, 0}});
    ASSERT_EQ(features.size(), 1u);
    const std::vector<float>& v = features[0].first;
    for (std::size_t g = 0; g < v.size(); g += 8) {
      double sum = 0;
      for (std::size_t b = g; b < g + 8; ++b) {
        ASSERT_FALSE(std::isnan(v[b])) << b;
        sum += static_cast<double>(v[b]) * v[b];
      }
      // Squares of floats do not underflow in double, so a sum of exactly 0 means that all eight
      // values are zero. Any other group must have length 1 up to float rounding.
      if (sum != 0) {
        EXPECT_NEAR(sum, 1.0, 1e-6) << g / 8;
      }
    }
    if (picture == &uniform) {
      EXPECT_EQ(v, std::vector<float>(7616, 0.0f));
    }
  }
}

TEST(ExtractFeatures, FirstImagesOfWorkingSizesRunSilently) {
  // The two ends of the accepted range; 15 and 33 raise in the next test.
  for (int side : {16, 32}) {
    BMP picture = MakePicture(side, side, Noise);
    CoutCapture capture;
    EXPECT_EQ(Extract(TDataSet{{&picture, 1}}).size(), 1u);
    EXPECT_EQ(capture.Text(), "");
  }
}

TEST(ExtractFeatures, FailingFirstImagesPrintTheirLinesAndRaiseTheText) {
  const std::string terminated = "Program will be terminated.\n\n";
  struct Case {
    int side;
    std::string printed;
    std::string raised;
  };
  // Cells reach index 30. With side 15 that mirrors to 2 * 15 - 30 - 1 = -1, outside the matrix,
  // while side 16 gives 1.
  const Case cases[] = {
      {15, "Error. Out of bounds. Const operator ().\n" + terminated,
       "Out of bounds. Const operator ()."},
      {33,
       "rows = 1\ncols = 32\nprows = 0\npcols = 0\nError. Out of bounds. Operator ().\n" +
           terminated,
       "Out of bounds. Operator ()."},
      {1,
       "rows = 0\ncols = -1\nprows = 0\npcols = 0\nError. Out of bounds. Operator ().\n" +
           terminated,
       "Out of bounds. Operator ()."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    BMP first = MakePicture(c.side, c.side, Noise);
    // This picture has a working size, yet it must add no entry either: the failure of the first
    // one ends the whole list.
    BMP second = MakePicture(28, 28, Noise);
    TFeatures features(2);  // entries already there stay
    std::string raised;
    CoutCapture capture;
    try {
      ExtractFeatures(TDataSet{{&first, 1}, {&second, 2}}, &features);
    } catch (const std::string& text) {
      raised = text;
    }
    EXPECT_EQ(capture.Text(), c.printed);
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(features.size(), 2u);
  }
}

// A later 1 x 1 image is read as a uniform picture of its one pixel, with the
// BMP layer's warning for every other coordinate: a vector of zeros.
TEST(ExtractFeatures, LaterOnePixelImageGivesZerosAndClampedReadWarnings) {
  BMP first = MakePicture(24, 24, Noise);
  BMP tiny;
  tiny.SetPixel(0, 0, Gray(200));
  TFeatures features;
  CoutCapture capture;
  ExtractFeatures(TDataSet{{&first, 0}, {&tiny, 1}}, &features);
  const std::string text = capture.Text();
  const std::string warning =
      "EasyBMP Warning: Attempted to access non-existent pixel;\n"
      "                 Truncating request to fit in the range [0,0] x [0,0].\n";
  // Of the 24 * 24 pixels read, only (0, 0) exists, which leaves 575 warnings. The first picture
  // adds none, as it fits the working size.
  ASSERT_EQ(text.size(), (24 * 24 - 1) * warning.size());
  EXPECT_EQ(text.substr(0, warning.size()), warning);
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[1].first, std::vector<float>(7616, 0.0f));
}

// The buffer starts from zero for every image: an image's vector does not
// depend on the images before it.
TEST(ExtractFeatures, VectorDoesNotDependOnThePreviousImages) {
  BMP disc = MakePicture(24, 24, Disc);
  BMP noise = MakePicture(24, 24, Noise);
  // The brightest column is 10 * 23 = 230, so the ramp stays within a byte.
  BMP ramp = MakePicture(24, 24, [](int x, int) { return Gray(10 * x); });
  const TFeatures alone = Extract(TDataSet{{&ramp, 0}});
  const TFeatures after_disc = Extract(TDataSet{{&disc, 0}, {&ramp, 0}});
  // The ramp comes twice, so it is also checked after itself.
  const TFeatures after_noise = Extract(TDataSet{{&noise, 0}, {&ramp, 0}, {&ramp, 0}});
  EXPECT_EQ(after_disc[1].first, alone[0].first);
  EXPECT_EQ(after_noise[1].first, alone[0].first);
  EXPECT_EQ(after_noise[2].first, alone[0].first);
  // Shows that the pictures do give different vectors, without which the equalities above would
  // prove little.
  EXPECT_NE(after_noise[0].first, alone[0].first);
}

}  // namespace
