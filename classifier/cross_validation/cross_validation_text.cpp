/*
 * Builds the report lines of a cross-validation as strings and leaves printing to the caller.
 * Precisions and spreads are rounded to four decimals, while costs outside the table go through
 * CostText, which keeps every digit needed.
 */
#include "classifier/cross_validation/cross_validation_text.h"

#include <charconv>
#include <cstdio>

namespace {

// The format must take exactly one double; a result over 63 characters is cut off, not overrun.
std::string Formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Share(double share) {
  return Formatted("%.4f", share);
}

}  // namespace

std::string CostText(double cost) {
  char text[64];
  // to_chars writes no terminating zero, so the string is built from the range up to ptr.
  const auto end = std::to_chars(text, text + sizeof text, cost).ptr;
  return std::string(text, end);
}

std::string FoldsHeading(int folds, double cost) {
  return "Cross-validation in " + std::to_string(folds) + " folds at C = " + CostText(cost) + ":";
}

std::string FoldLine(int fold, const FoldResult& result) {
  // precision() divides by tested, so a fold without images would print a NaN.
  return "  fold " + std::to_string(fold + 1) + ": precision " + Share(result.precision()) + " (" +
         std::to_string(result.correct) + " of " + std::to_string(result.tested) + " images)";
}

std::string MeanLine(const FoldPrecisions& precision) {
  return "  mean precision " + Share(precision.mean) + ", spread " + Share(precision.spread);
}

std::string SearchHeading(int folds, std::size_t images) {
  return "Choosing C by cross-validation in " + std::to_string(folds) + " folds of " +
         std::to_string(images) + " images:";
}

std::string TableHeader() {
  return "  log2 C          C  precision  spread";
}

std::string TableRow(const GridPoint& point) {
  char text[96];
  // The widths line up with TableHeader, so change both together. Three significant digits shorten
  // the cost: 0.0078125 shows as 0.00781, but in full in ChoiceLine.
  std::snprintf(text, sizeof text, "  %6d  %9.3g     %.4f  %.4f", point.log2_cost, point.cost,
                point.precision.mean, point.precision.spread);
  return text;
}

std::string ChoiceLine(const GridPoint& best) {
  return "Chosen: C = " + CostText(best.cost) + " (2^" + std::to_string(best.log2_cost) +
         "), mean precision " + Share(best.precision.mean) + ", spread " +
         Share(best.precision.spread);
}

std::string TimeLine(const GridPoint& point, int folds, double seconds) {
  return "C = 2^" + std::to_string(point.log2_cost) + ": " + std::to_string(folds) +
         " folds trained and tested in " + Formatted("%.2f", seconds) + " s";
}
