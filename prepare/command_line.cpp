/*
 * Declares the options of the program and turns their parsed text into settings.
 * DefinePrepareOptions has to run on the parser before parsing; ReadPrepareSettings then takes the
 * values from that parser, passing the two numbers through strict readers that accept a text only
 * as a whole.
 */
#include "prepare/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "messages/quoted_path.h"

namespace {

// The help text and the error message spell out both limits as well, so they change together.
constexpr int kSmallestSide = 16;
constexpr int kLargestSide = 32;

bool ReadSide(const std::string& text, int* side) {
  // Digits only, as atoi would skip leading spaces and stop quietly at a letter; two at most, so
  // it cannot overflow.
  if (text.empty() || text.size() > 2 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  *side = std::atoi(text.c_str());
  return *side >= kSmallestSide && *side <= kLargestSide;
}

bool ReadShare(const std::string& text, double* share) {
  // Keeps out what strtod would also take: leading spaces, "inf", "nan" and hexadecimal.
  if (text.empty() || text.size() > 32 ||
      text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
    return false;
  }
  char* end = nullptr;
  // strtod never clears errno, so an older error would refuse a good number.
  errno = 0;
  *share = std::strtod(text.c_str(), &end);
  // "0.2.1" stops strtod at the second point, short of the end, and is refused; "2e-1" passes as
  // 0.2.
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(*share) && *share >= 0 &&
         *share < 1;
}

}  // namespace

void DefinePrepareOptions(CommandLineProcessing::ArgvParser& parser) {
  using namespace CommandLineProcessing;
  parser.setIntroductoryDescription(
      "Turns folders of pictures, one a class, into a data set for classify.");
  parser.setHelpOption("h", "help", "Print this help message");
  parser.defineOption("images", "Folder of pictures, one sub-folder per class",
                      RequiresValue | RequiredOption);
  parser.defineOption("output", "Data set folder to write", RequiresValue | RequiredOption);
  parser.defineOption("size", "Side of the square pictures written, 16 to 32 (default 32)",
                      RequiresValue);
  parser.defineOption("test_share",
                      "Share of each class put into the test list, from 0 up to 1 (default 0.2)",
                      RequiresValue);
  parser.defineOptionAlternative("images", "i");
  parser.defineOptionAlternative("output", "o");
  parser.defineOptionAlternative("size", "s");
}

bool ReadPrepareSettings(const CommandLineProcessing::ArgvParser& parser, PrepareSettings* settings,
                         std::string* error) {
  settings->root = parser.optionValue("images");
  settings->out = parser.optionValue("output");
  // Without the option the field keeps the value the caller passed in.
  if (parser.foundOption("size")) {
    const std::string value = parser.optionValue("size");
    // A refused "40" is already stored in side by then, so settings are not to be used after
    // false.
    if (!ReadSide(value, &settings->side)) {
      *error = "The size " + QuotedValue(value) + " is not a whole number from 16 to 32.";
      return false;
    }
  }
  if (parser.foundOption("test_share")) {
    const std::string value = parser.optionValue("test_share");
    if (!ReadShare(value, &settings->test_share)) {
      *error = "The test share " + QuotedValue(value) +
               " is not a number from 0 up to (not including) 1.";
      return false;
    }
  }
  return true;
}
