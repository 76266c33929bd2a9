/*
 * Measures how precise the folds are at one given cost, or at each cost a CostGrid asks for, and
 * prints the results as they come. One FoldTraining serves the whole search, so its solutions
 * carry over from cost to cost. The grid decides where to go next, while the loop here trains,
 * reports, records and keeps the few solutions a later step back may start from.
 */
#include "classifier/cross_validation/cost_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <map>

#include "classifier/cross_validation/cost_grid.h"
#include "classifier/cross_validation/cross_validation_text.h"
#include "classifier/cross_validation/fold_training.h"
#include "labels/splitting/stratified_folds.h"

namespace {

using Clock = std::chrono::steady_clock;

// Leaves the folds' results in *results for the caller to print, and returns only their summary.
FoldPrecisions RunAt(FoldTraining* training, double cost, std::vector<FoldResult>* results) {
  *results = training->Run(cost);
  std::vector<double> precisions;
  for (const FoldResult& result : *results) precisions.push_back(result.precision());
  return Summarise(std::move(precisions));
}

}  // namespace

// Gives 0 for no rows, which FirstLog2Cost raises to a tiny positive value.
double LargestSquaredNorm(const CompactRows& rows) {
  double largest = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) largest = std::max(largest, rows.SquaredNorm(i));
  return largest;
}

double CrossValidate(const CompactRows& rows, const std::vector<std::string>& names,
                     const CrossValidationSettings& settings, std::ostream& out,
                     std::ostream& notes) {
  std::vector<std::int32_t> labels(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) labels[i] = rows.label(i);
  FoldTraining training(rows, StratifiedFolds(names, labels, settings.folds), settings.folds,
                        settings.weights, settings.eps, settings.threads);
  std::vector<FoldResult> results;
  if (!settings.search_cost) {
    const FoldPrecisions precision = RunAt(&training, settings.cost, &results);
    out << FoldsHeading(settings.folds, settings.cost) << std::endl;
    for (std::size_t f = 0; f < results.size(); ++f) {
      out << FoldLine(static_cast<int>(f), results[f]) << std::endl;
    }
    out << MeanLine(precision) << std::endl;
    return settings.cost;
  }

  out << SearchHeading(settings.folds, names.size()) << std::endl;
  out << TableHeader() << std::endl;
  CostGrid grid(FirstLog2Cost(names.size(), LargestSquaredNorm(rows)));
  // Solutions kept for the warm starts beside the best: those of the best
  // cost so far and of the cost tried just below it.
  std::map<int, FoldTraining::Solutions> kept;
  while (!grid.Done()) {
    const int log2_cost = grid.NextLog2Cost();
    // Up the walk each cost starts from the solutions of the one before;
    // back down, from those of the nearest cost below that are kept.
    if (!grid.points().empty() && log2_cost < grid.points().back().log2_cost) {
      // lower_bound finds the first kept exponent not below log2_cost, so the entry before it is
      // the nearest one below. With -8 and -6 kept, a step back to -7 starts from -8. Where
      // nothing lower is kept, no start is set here.
      const auto above = kept.lower_bound(log2_cost);
      if (above != kept.begin()) training.StartFrom(std::prev(above)->second);
    }
    const Clock::time_point start = Clock::now();
    GridPoint point = PointAt(log2_cost, {});
    point.precision = RunAt(&training, point.cost, &results);
    const std::chrono::duration<double> seconds = Clock::now() - start;
    out << TableRow(point) << std::endl;
    notes << TimeLine(point, settings.folds, seconds.count()) << std::endl;
    // Moves the point away, so it comes after the printing; the lines below use log2_cost instead.
    grid.Record(std::move(point));
    kept[log2_cost] = training.solutions();
    // Always found: the best is either the cost just stored or an earlier best, which the erasing
    // below spares. Storing must therefore come before this lookup.
    const auto best = kept.find(grid.Best().log2_cost);
    kept.erase(std::next(best), kept.end());
    // Leaves two entries at most. With -10, -8 and -6 stored, a best of -8 drops -6 above, and a
    // best of -6 drops -10 here.
    if (best != kept.begin()) kept.erase(kept.begin(), std::prev(best));
  }
  out << ChoiceLine(grid.Best()) << std::endl;
  return grid.Best().cost;
}
