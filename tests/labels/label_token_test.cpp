/*
 * Runs one table of texts through ReadLabelToken and compares the kind, value and consumed length
 * it reports. The reader looks at the start of the text only, and a number counts when white space
 * or the end of the text follows its last digit.
 */
#include "labels/reading/label_token.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ReadLabelToken, TakesASigned32BitWholeToken) {
  constexpr std::int32_t kMax = 2147483647;
  constexpr std::int32_t kMin = -kMax - 1;
  const struct {
    std::string text;
    LabelToken kind;
    // Out of range gives the nearer limit, and a text that is no number gives 0.
    std::int32_t value;
    // Bytes taken before the reader stopped: "9.0" stops at the point after 1, "-" after its sign,
    // " 1" before anything.
    std::size_t length;
  } cases[] = {
      {"0", LabelToken::kLabel, 0, 1},
      {"+7 seven", LabelToken::kLabel, 7, 2},
      {"-3\tx", LabelToken::kLabel, -3, 2},
      {"12\v", LabelToken::kLabel, 12, 2},
      {"2147483647\n", LabelToken::kLabel, kMax, 10},
      {"-2147483648", LabelToken::kLabel, kMin, 11},
      {std::string(100, '0') + "5", LabelToken::kLabel, 5, 101},
      {"2147483648", LabelToken::kOutOfRange, kMax, 10},
      {"-2147483649 x", LabelToken::kOutOfRange, kMin, 11},
      {"99999999999999999999999", LabelToken::kOutOfRange, kMax, 23},
      {"18446744073709551617", LabelToken::kOutOfRange, kMax, 20},  // 2^64 + 1
      {"-99999999999999999999999", LabelToken::kOutOfRange, kMin, 24},
      {"", LabelToken::kNotANumber, 0, 0},
      {"-", LabelToken::kNotANumber, 0, 1},
      {"+ 1", LabelToken::kNotANumber, 0, 1},
      {" 1", LabelToken::kNotANumber, 0, 0},
      {"9.0", LabelToken::kNotANumber, 0, 1},
      {"0x10", LabelToken::kNotANumber, 0, 1},
      {"7x", LabelToken::kNotANumber, 0, 1},
      {"--1", LabelToken::kNotANumber, 0, 1},
      {std::string("1\0", 2), LabelToken::kNotANumber, 0, 1},
  };
  for (const auto& c : cases) {
    // No case expects 99, so a call that leaves length unset fails.
    std::size_t length = 99;
    const ParsedLabel label = ReadLabelToken(c.text, &length);
    EXPECT_EQ(label.kind, c.kind) << c.text;
    EXPECT_EQ(label.value, c.value) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
}

}  // namespace
