/*
 * Runs TestLabels on pairs of label maps and checks both its return value and the exact text it
 * writes to a string stream. A table covers the size, emptiness, precision and absent-name
 * outcomes with the terminal flag off. A second test passes one absent name with the flag off and
 * on.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "evaluate/test_labels.h"
#include "labels/pairing/label_map.h"

namespace {

// Maps built with the same count share their keys, so only labels differ: Numbered(20000, 20000)
// and Numbered(20000, 1) agree on img0 alone, giving 1/20000 = 5e-05.
TLabelMap Numbered(int count, int matching) {
  TLabelMap labels;
  for (int i = 0; i < count; ++i) labels["img" + std::to_string(i)] = i < matching ? 1 : 2;
  return labels;
}

struct CompareCase {
  const char* what;
  TLabelMap ground_truth;
  TLabelMap predicted;
  std::string output;
  // Also the expected return value: true only when a precision is written, even a precision of 0.
  bool precision_printed;
};

TEST(TestLabels, WritesPrecisionOrOneErrorMessage) {
  const TLabelMap truth = {{"a", 1}, {"b", 2}, {"c", 3}};
  // With several absent names the smallest by unsigned bytes is reported: "a." before "ab" as '.'
  // is below 'b', and "z" (0x7a) before 0xc3, which as a signed char would be negative and come
  // first.
  const CompareCase cases[] = {
      {"different sizes",
       truth,
       {{"a", 1}},
       "Error! Files with predicted and ground truth labels have different number of samples.\n",
       false},
      {"both empty", {}, {}, "Error! Dataset is empty.", false},
      {"two of three equal", truth, {{"a", 1}, {"b", 2}, {"c", 4}}, "Precision: 0.666667\n", true},
      {"all equal", truth, truth, "Precision: 1\n", true},
      {"none equal", truth, {{"a", 0}, {"b", 0}, {"c", 0}}, "Precision: 0\n", true},
      {"one in twenty thousand", Numbered(20000, 20000), Numbered(20000, 1), "Precision: 5e-05\n",
       true},
      {"first absent path only",
       truth,
       {{"a", 1}, {"x", 2}, {"d", 3}},
       "Error! File d has no ground truth label.\n",
       false},
      {"a prefix sorts first",
       truth,
       {{"c", 1}, {"ab", 2}, {"a.", 3}},
       "Error! File a. has no ground truth label.\n",
       false},
      {"bytes compare unsigned",
       truth,
       {{"a", 1}, {"\xc3\xa9", 2}, {"z", 3}},
       "Error! File z has no ground truth label.\n",
       false},
  };
  for (const CompareCase& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(TestLabels(c.ground_truth, c.predicted, out, false), c.precision_printed) << c.what;
    EXPECT_EQ(out.str(), c.output) << c.what;
  }
}

// On a terminal a name cannot move the cursor or retitle the window; in a
// file or a pipe it keeps its bytes.
TEST(TestLabels, EscapesControlCharactersOfNamesOnlyForATerminal) {
  const TLabelMap truth = {{"a", 1}};
  // One entry, as in truth, so the size error does not hide the name error.
  const TLabelMap predicted = {{"\x1b]0;title\x07\x7f", 1}};
  for (const bool terminal : {false, true}) {
    std::ostringstream out;
    EXPECT_FALSE(TestLabels(truth, predicted, out, terminal));
    EXPECT_EQ(out.str(), terminal
                             ? "Error! File \\x1b]0;title\\x07\\x7f has no ground truth label.\n"
                             : "Error! File \x1b]0;title\x07\x7f has no ground truth label.\n");
  }
}

}  // namespace
