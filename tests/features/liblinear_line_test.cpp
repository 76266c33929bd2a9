// Feature vectors as lines of LIBLINEAR's text format.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <cstdlib>
#include <string>
#include <vector>

#include "features/liblinear_line.h"

namespace {

TEST(LibLinearLine, WritesTheNonZeroValuesInIndexOrderFromOne) {
  struct Case {
    std::int32_t label;
    std::vector<float> features;
    std::string line;
  };
  // A left-out zero still uses up its index: 0.5, 0, 0.25 gives entries 1 and 3. Negative zero
  // compares equal to zero and is left out as well. The smallest label is written as a difference
  // because 2147483648 does not fit an int.
  const Case cases[] = {
      {3, {0.0f, 0.0f, 0.0f}, "3\n"},
      {-7, {}, "-7\n"},
      {1, {0.5f, 0.0f, 0.25f}, "1 1:0.5 3:0.25\n"},
      {2, {0.0f, -0.0f, 1.0f}, "2 3:1\n"},
      {-2147483647 - 1, {0.1f}, "-2147483648 1:0.100000001\n"},
      {0, {1e-30f, FLT_MAX}, "0 1:1e-30 2:3.40282347e+38\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(LibLinearLine(c.label, c.features), c.line);
}

TEST(LibLinearLine, ValuesReadBackAsTheSameFloats) {
  std::vector<float> features;
  for (float value = 1e-6f; value < 2.0f; value *= 1.37f) features.push_back(value);
  features.push_back(FLT_MIN / 3);  // subnormal
  features.push_back(0.70710677f);
  const std::string line = LibLinearLine(5, features);
  // The label 5 is one character, so this points at the space before the first entry. Each round
  // steps over that space, reads index and value, and stops at the next space or at the final
  // newline.
  const char* at = line.c_str() + 1;
  for (float value : features) {
    char* end = nullptr;
    std::strtol(at + 1, &end, 10);
    ASSERT_EQ(*end, ':');
    EXPECT_EQ(std::strtof(end + 1, &end), value);
    at = end;
  }
  EXPECT_STREQ(at, "\n");
}

// Each value is written as printf's "%.9g" writes it, for floats of every
// kind and magnitude.
TEST(LibLinearLine, ValuesAreWrittenAsPrintfWritesThem) {
  std::vector<float> features = {FLT_MIN,        FLT_MIN / 3, FLT_TRUE_MIN, FLT_MAX,
                                 1.0f,           0.1f,        123456789.0f, 1e-5f,
                                 9.99999994e-5f, 1e9f,        0.999999940f};
  std::mt19937 random(7);
  // Drawing the bits rather than the value spreads the floats over all exponents, from subnormals
  // up to FLT_MAX, whose pattern is the upper bound. The draws from unit add ordinary values below
  // one.
  std::uniform_int_distribution<std::uint32_t> bits(0, 0x7f7fffffu);  // finite, not negative
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int n = 0; n < 5000; ++n) {
    std::uint32_t word = bits(random);
    float value;
    std::memcpy(&value, &word, sizeof value);
    features.push_back(value);
    features.push_back(unit(random));
  }
  std::string expected = "4";
  char entry[64];
  for (std::size_t j = 0; j < features.size(); ++j) {
    // Skipped values still advance j, so the indices after them match the ones LibLinearLine
    // writes.
    if (features[j] == 0.0f) continue;
    std::snprintf(entry, sizeof entry, " %zu:%.9g", j + 1, static_cast<double>(features[j]));
    expected += entry;
  }
  EXPECT_EQ(LibLinearLine(4, features), expected + "\n");
}

}  // namespace
