// Feature vectors as lines of LIBLINEAR's text format.

#include <gtest/gtest.h>

#include <cfloat>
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

}  // namespace
