/*
 * Runs tables of inputs through the string helpers of the command line code: telling options from
 * plain text, splitting a name from its value, splitting at delimiters and expanding number
 * ranges. Where a helper fills a container or a value, the test starts from content already there,
 * which shows that the helper appends and does not clear.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "cmdline/string_functions.h"

using namespace CommandLineProcessing;

TEST(OptionStrings, Classification) {
  struct Case {
    std::string text;
    bool option;
    bool longOption;
  };
  // An option is a dash followed by something other than a digit, and a bare "--" is none. A long
  // option needs two dashes and at least four characters, so "--5" and "---" are options but not
  // long ones.
  const Case cases[] = {
      {"", false, false},    {"-", false, false},  {"--", false, false},   {"-5", false, false},
      {"-5x", false, false}, {"a", false, false},  {"ab-c", false, false}, {"-a", true, false},
      {"--5", true, false},  {"---", true, false}, {"--ab", true, true},   {"-abc", true, false},
      {"----", true, true},  {"--a=", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidOptionString(c.text), c.option) << c.text;
    EXPECT_EQ(isValidLongOptionString(c.text), c.longOption) << c.text;
  }
}

TEST(SplitOptionAndValue, Table) {
  struct Case {
    std::string text;
    std::string valueBefore;
    std::string name;
    std::string value;
    bool split;
  };
  // A split needs text on both sides of the first "=", so "model=" and "=x" stay whole. Later "="
  // signs vanish: "model=a=b" gives "ab".
  const Case cases[] = {
      {"model=a.txt", "", "model", "a.txt", true},
      {"model=a=b", "", "model", "ab", true},
      {"model==x", "", "model", "x", true},
      {"model=", "", "model=", "", false},
      {"model", "", "model", "", false},
      {"=x", "", "=x", "", false},
      {"", "", "", "", false},
      // The value is appended to, and left alone when nothing splits.
      {"model=a", "pre", "model", "prea", true},
      {"model", "pre", "model", "pre", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The name, unlike the value, is overwritten even when nothing splits.
    std::string name = "old";
    std::string value = c.valueBefore;
    EXPECT_EQ(splitOptionAndValue(c.text, name, value), c.split);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(value, c.value);
  }
}

TEST(SplitString, ListAndVectorAppendNonEmptyRuns) {
  struct Case {
    std::string text;
    const char* delimiters;
    std::vector<std::string> parts;
  };
  // The delimiters are a set of single characters, so " ," splits "a b,c" into three; an empty set
  // leaves the text in one piece.
  const Case cases[] = {
      {"a,b", ",", {"a", "b"}}, {",,a,,b,", ",", {"a", "b"}},     {"", ",", {}},
      {",,,", ",", {}},         {"a b,c", " ,", {"a", "b", "c"}}, {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> vector{"kept"};
    std::list<std::string> list{"kept"};
    splitString(vector, c.text, c.delimiters);
    splitString(list, c.text, c.delimiters);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.parts.begin(), c.parts.end());
    EXPECT_EQ(vector, expected);
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), expected);
  }
}

TEST(ExpandRangeStringToUInt, Table) {
  struct Case {
    std::string text;
    bool result;
    std::vector<unsigned int> appended;
  };
  // A range may run downwards, as 9-7 does, and text that is no number counts as 0. Expansion
  // stops at the first malformed part but keeps what came before: "1,2-3-4,5" appends 1 and never
  // reaches 5. The last range ends at the highest int, where counting one further would overflow.
  const Case cases[] = {
      {"1,3-5,9-7", true, {1, 3, 4, 5, 9, 8, 7}},
      {"", true, {}},
      {"2-2", true, {2}},
      {" 7, +8,x,4x", true, {7, 8, 0, 4}},
      {"4-6x", true, {4, 5, 6}},
      {"1,2-3-4,5", false, {1}},
      {"-5", false, {}},
      {"3-", false, {}},
      {"3--5", true, {3, 4, 5}},
      // Numbers beyond the int range are clamped rather than overflowing.
      {"99999999999", true, {2147483647u}},
      {"2147483646-99999999999", true, {2147483646u, 2147483647u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<unsigned int> values{42};
    EXPECT_EQ(expandRangeStringToUInt(c.text, values), c.result);
    std::vector<unsigned int> expected{42};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(values, expected);
  }
}
