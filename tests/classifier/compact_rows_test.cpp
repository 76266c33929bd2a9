// Compact rows handed out again as dense vectors, block by block.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "classifier/primal/compact_rows.h"

namespace {

TEST(CompactRows, MoveOutGivesBackEveryRowAsAddedAndLeavesNone) {
  // Rows long enough to fill several blocks, with zeros in changing places.
  constexpr std::size_t kFeatures = 7616;
  CompactRows rows(kFeatures);
  std::vector<std::vector<float>> added;
  for (int r = 0; r < 700; ++r) {
    std::vector<float> features(kFeatures, 0.0f);
    for (std::size_t j = static_cast<std::size_t>(r % 7); j < kFeatures; j += 1 + r % 5) {
      features[j] = static_cast<float>(j % 97) / 97.0f + static_cast<float>(r);
    }
    rows.Add(features, r % 3 - 1);
    added.push_back(features);
  }
  ASSERT_GT(rows.nonzeros(), std::size_t{2} << 20);  // more than two blocks
  EXPECT_DOUBLE_EQ(rows.SquaredNorm(0), [&] {
    double sum = 0;
    for (float v : added[0]) sum += static_cast<double>(v) * v;
    return sum;
  }());
  std::size_t given = 0;
  rows.MoveOut([&](const std::vector<float>& features, std::int32_t label) {
    ASSERT_LT(given, added.size());
    EXPECT_EQ(features, added[given]) << "row " << given;
    EXPECT_EQ(label, static_cast<std::int32_t>(given % 3) - 1);
    ++given;
  });
  EXPECT_EQ(given, added.size());
  EXPECT_EQ(rows.size(), 0u);
  EXPECT_EQ(rows.nonzeros(), 0u);
}

}  // namespace
