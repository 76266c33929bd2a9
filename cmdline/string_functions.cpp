/*
 * Splits command-line text at delimiter characters and reads option names, values and number
 * ranges out of the pieces. Both splitString overloads go through one template, which
 * splitOptionAndValue and expandRangeStringToUInt build on, so empty pieces vanish in each of
 * them. Results are appended to what the caller passes in.
 */
#include "cmdline/string_functions.h"

#include <climits>
#include <cstring>

#include "characters/c_locale.h"

namespace CommandLineProcessing {

namespace {

template <typename Container>
void appendRuns(Container& container, const std::string& text, const char* delimiters) {
  // A null delimiter list acts as an empty one: a non-empty text then comes out as one run.
  const std::string delimiterSet = delimiters != nullptr ? delimiters : "";
  std::string::size_type begin = text.find_first_not_of(delimiterSet);
  while (begin != std::string::npos) {
    const std::string::size_type end = text.find_first_of(delimiterSet, begin);
    container.push_back(
        text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    begin = end == std::string::npos ? end : text.find_first_not_of(delimiterSet, end);
  }
}

// The leading integer of a text, as atoi reads it, but clamped to the int
// range instead of overflowing.
long long leadingInteger(const std::string& text) {
  std::string::size_type i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping after each digit keeps value * 10 + 9 far inside long long, however many digits
    // follow. The bound is INT_MAX + 1 so that a negated value can still reach INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return -value;
  return value > INT_MAX ? INT_MAX : value;
}

}  // namespace

bool isValidOptionString(const std::string& text) {
  return text.size() >= 2 && text[0] == '-' && text != "--" && !IsDigit(text[1]);
}

bool isValidLongOptionString(const std::string& text) {
  return text.size() >= 4 && text.compare(0, 2, "--") == 0;
}

bool splitOptionAndValue(const std::string& text, std::string& name, std::string& value) {
  std::vector<std::string> parts;
  // "a=b=c" gives name "a" and appends "bc"; "a=" has one part only, so the name keeps its '='.
  splitString(parts, text, "=");
  if (parts.size() <= 1) {
    name = text;
    return false;
  }
  name = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) value += parts[i];
  return true;
}

void splitString(std::list<std::string>& container, const std::string& text,
                 const char* delimiters) {
  appendRuns(container, text, delimiters);
}

void splitString(std::vector<std::string>& container, const std::string& text,
                 const char* delimiters) {
  appendRuns(container, text, delimiters);
}

bool expandRangeStringToUInt(const std::string& text, std::vector<unsigned int>& values) {
  std::list<std::string> parts;
  splitString(parts, text, ",");
  for (const std::string& part : parts) {
    if (part.find('-') == std::string::npos) {
      // A part without leading digits, such as "x", counts as 0.
      values.push_back(static_cast<unsigned int>(leadingInteger(part)));
      continue;
    }
    std::list<std::string> ends;
    splitString(ends, part, "-");
    // "-5" leaves a single end and is refused here.
    if (ends.size() != 2) return false;
    const long long first = leadingInteger(ends.front());
    const long long last = leadingInteger(ends.back());
    const long long step = first <= last ? 1 : -1;
    // The test comes after the push, so "4-4" gives one 4 and the last number is included in
    // either direction.
    for (long long n = first;; n += step) {
      values.push_back(static_cast<unsigned int>(n));
      if (n == last) break;
    }
  }
  return true;
}

}  // namespace CommandLineProcessing
