// A feature vector's LIBLINEAR row: its non-zero values in index order,
// numbered from 1, then the terminator, and no write beyond it.

#include "classifier/liblinear/sparse_row.h"

#include <gtest/gtest.h>
#include <linear.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Checks SparseRowLength and WriteSparseRow against a row built by a plain loop, over random
// vectors and one with special values. The output buffer is filled beforehand with a marker node,
// so a write past the terminator shows up as a changed node.
TEST(SparseRow, HoldsTheNonZeroValuesAndWritesNothingBeyondItsEnd) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> value(0.0f, 1.0f);
  std::vector<std::vector<float>> vectors;
  // The short lengths fall on and to either side of 8 and 16, and 0 gives an empty vector.
  for (std::size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 7616}) {
    for (double density : {0.0, 0.1, 0.25, 0.9, 1.0}) {
      std::vector<float> features(length);
      // The first draw decides whether a value is kept; adding 0.5 to the second means a kept
      // value cannot be zero itself.
      for (float& x : features) x = value(random) < density ? value(random) + 0.5f : 0.0f;
      vectors.push_back(features);
    }
  }
  // A negative zero is a zero; a NaN is not.
  vectors.push_back(
      {-0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, -0.0f, 2.0f, 0.0f, 0.0f, 3.0f});

  // Index -7 is neither a feature number, which starts at 1, nor the terminator's -1.
  const feature_node untouched = {-7, -7.0};
  for (const std::vector<float>& features : vectors) {
    SCOPED_TRACE(features.size());
    std::vector<feature_node> expected;
    for (std::size_t j = 0; j < features.size(); ++j) {
      // For the hand-written vector this keeps indices 2, 3, 6 and 9, so with the terminator its
      // row has five nodes.
      if (features[j] != 0.0f) expected.push_back({static_cast<int>(j + 1), features[j]});
    }
    expected.push_back({-1, 0.0});
    ASSERT_EQ(SparseRowLength(features), expected.size());

    std::vector<feature_node> row(expected.size() + 16, untouched);
    const feature_node* end = WriteSparseRow(features, row.data());
    ASSERT_EQ(end - row.data(), static_cast<std::ptrdiff_t>(expected.size()));
    for (std::size_t k = 0; k < row.size(); ++k) {
      const feature_node& want = k < expected.size() ? expected[k] : untouched;
      EXPECT_EQ(row[k].index, want.index) << "node " << k;
      // A NaN is unequal even to itself, so EXPECT_EQ would fail on a correct row.
      if (std::isnan(want.value)) {
        EXPECT_TRUE(std::isnan(row[k].value)) << "node " << k;
      } else {
        EXPECT_EQ(row[k].value, want.value) << "node " << k;
      }
    }
  }
}

}  // namespace
