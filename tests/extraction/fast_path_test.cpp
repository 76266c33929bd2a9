// The fastest extraction against the plain one (each step as written, every
// access through the matrix accessors), bit for bit: vectors, printed lines
// (the BMP layer's warnings included) and raised texts.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "extraction/extract_features.h"
#include "feature_test_support.h"
#include "plain_extraction.h"
#include "tests/support/standard_output.h"

namespace {

using feature_test::ExtractFeaturesPlain;
using feature_test::FirstDifference;
using feature_test::MakePicture;

struct Outcome {
  TFeatures features;
  std::string printed;
  std::string raised;  // text of a raised std::string, or empty
};

template <typename Extract>
Outcome Run(Extract extract, const TDataSet& data_set) {
  Outcome outcome;
  CoutCapture capture;
  try {
    extract(data_set, &outcome.features);
  } catch (const std::string& text) {
    outcome.raised = text.empty() ? "(empty)" : text;
  }
  outcome.printed = capture.Text();
  return outcome;
}

void ExpectSameOutcome(const TDataSet& data_set) {
  const Outcome fast = Run(ExtractFeatures, data_set);
  const Outcome plain = Run(ExtractFeaturesPlain, data_set);
  EXPECT_EQ(fast.raised, plain.raised);
  EXPECT_EQ(fast.printed, plain.printed);
  ASSERT_EQ(fast.features.size(), plain.features.size());
  for (std::size_t n = 0; n < fast.features.size(); ++n) {
    SCOPED_TRACE("image " + std::to_string(n));
    EXPECT_EQ(fast.features[n].second, plain.features[n].second);
    const long at = FirstDifference(fast.features[n].first, plain.features[n].first);
    EXPECT_EQ(at, -1) << "fast " << fast.features[n].first.at(at < 0 ? 0 : at) << " plain "
                      << plain.features[n].first.at(at < 0 ? 0 : at);
  }
}

struct Size {
  int width;
  int height;
};

// Every test picture at every working size, with each pattern's picture as
// the list's first once; then pictures transposed, smaller and larger than
// the working size.
TEST(FastPath, EveryWorkingSizeEveryPictureAndLaterImagesOfOtherSizes) {
  const Size later_sizes[] = {{1, 1}, {8, 5}, {40, 36}, {33, 12}};
  const auto patterns = feature_test::Patterns();
  for (int width = 16; width <= 32; ++width) {
    for (int height = 16; height <= 32; ++height) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
      std::vector<BMP> pictures;
      for (const auto& pattern : patterns) {
        pictures.push_back(MakePicture(width, height, pattern.pixel));
      }
      pictures.push_back(MakePicture(height, width, patterns[2].pixel));
      pictures.push_back(MakePicture(height, width, patterns.back().pixel));
      for (const Size& later : later_sizes) {
        pictures.push_back(MakePicture(later.width, later.height, patterns.back().pixel));
      }
      // The pattern that comes first changes from size to size.
      const std::size_t first_of_size = (width * 33 + height) % patterns.size();
      TDataSet data_set;
      for (std::size_t n = 0; n < pictures.size(); ++n) {
        const std::size_t at = n < patterns.size() ? (n + first_of_size) % patterns.size() : n;
        data_set.emplace_back(&pictures[at], static_cast<std::int32_t>(n) - 2);
      }
      ExpectSameOutcome(data_set);
    }
  }
}

// Every first-image size that fails, including the ones whose failure is
// replayed without running the filters.
TEST(FastPath, FailingFirstImages) {
  const Size sizes[] = {{15, 15}, {33, 33}, {1, 1},  {40, 2},  {2, 40},  {1, 40},
                        {40, 1},  {3, 33},  {33, 3}, {15, 20}, {20, 15}, {16, 15},
                        {1, 20},  {20, 1},  {2, 2},  {34, 20}, {20, 34}, {33, 40}};
  const auto pattern = feature_test::Patterns().back().pixel;
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    BMP first = MakePicture(size.width, size.height, pattern);
    BMP second = MakePicture(28, 28, pattern);
    ExpectSameOutcome(TDataSet{{&first, 1}, {&second, 2}});
  }
}

}  // namespace
