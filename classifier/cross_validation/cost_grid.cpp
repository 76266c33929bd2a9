/*
 * Steers a search over powers of two by the mean precisions reported to it. A caller alternates
 * NextLog2Cost and Record until Done, then reads Best. Record appends to points_, keeps best_
 * pointing at the winner and settles once, through fine_ and fine_from_, where double steps give
 * way to single ones. The other methods work out their answers afresh from that state.
 */
#include "classifier/cross_validation/cost_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "classifier/liblinear/cost_range.h"

static_assert(1.0 / (1LL << -CostGrid::kFirstLog2Cost) >= kLowestCost &&
                  1.0 / (1LL << (1 - CostGrid::kFirstLog2Cost)) < kLowestCost,
              "2^kFirstLog2Cost is the lowest power of two of the costs a training is given");
static_assert((1LL << CostGrid::kLastLog2Cost) <= kHighestCost,
              "the walk stays within the costs a training is given");

FoldPrecisions Summarise(std::vector<double> fold_precisions) {
  FoldPrecisions summary;
  const double count = static_cast<double>(fold_precisions.size());
  double sum = 0;
  for (double precision : fold_precisions) sum += precision;
  summary.mean = count > 0 ? sum / count : 0;
  double squares = 0;
  for (double precision : fold_precisions) {
    squares += (precision - summary.mean) * (precision - summary.mean);
  }
  // Divides by count - 1, the sample form: precisions 0.8 and 0.9 have mean 0.85 and squares
  // 0.005, so a spread of about 0.071.
  summary.spread = count > 1 ? std::sqrt(squares / (count - 1)) : 0;
  summary.each = std::move(fold_precisions);
  return summary;
}

GridPoint PointAt(int log2_cost, FoldPrecisions precision) {
  GridPoint point;
  point.log2_cost = log2_cost;
  point.cost = std::ldexp(1.0, log2_cost);
  point.precision = std::move(precision);
  return point;
}

int FirstLog2Cost(std::size_t rows, double largest_squared_norm) {
  // The floors keep product above zero, for which frexp would give exponent 0; rows that are all
  // zero start at kLastLog2Cost instead.
  const double product =
      static_cast<double>(std::max<std::size_t>(rows, 1)) * std::max(largest_squared_norm, 1e-300);
  // floor(log2(1 / product)), from the exponent frexp gives: product =
  // m 2^e with 0.5 <= m < 1, so 1 / product lies in (2^-e, 2^(1-e)].
  int exponent = 0;
  const double mantissa = std::frexp(product, &exponent);
  // A product of 1000 has exponent 10 and gives -10, as 1/1024 <= 1/1000; 1024 is 0.5 * 2^11, an
  // exact power, and needs 1 - 11 = -10 too.
  const int first = mantissa == 0.5 ? 1 - exponent : -exponent;
  return std::clamp(first, CostGrid::kFirstLog2Cost, CostGrid::kLastLog2Cost);
}

CostGrid::CostGrid(int first_log2_cost)
    : first_log2_cost_(std::clamp(first_log2_cost, kFirstLog2Cost, kLastLog2Cost)) {}

bool CostGrid::Tried(int log2_cost) const {
  return std::any_of(points_.begin(), points_.end(),
                     [log2_cost](const GridPoint& point) { return point.log2_cost == log2_cost; });
}

bool CostGrid::WalkedUp() const {
  if (!fine_) return false;
  // The points by cost, highest first.
  std::vector<const GridPoint*> by_cost;
  for (const GridPoint& point : points_) by_cost.push_back(&point);
  std::sort(by_cost.begin(), by_cost.end(),
            [](const GridPoint* a, const GridPoint* b) { return a->log2_cost > b->log2_cost; });
  const int highest = by_cost.front()->log2_cost;
  if (highest >= kLastLog2Cost || highest - Best().log2_cost >= kFlatPoints) return true;
  if (by_cost.size() < static_cast<std::size_t>(kFallingPoints)) return false;
  for (int k = 0; k < kFallingPoints; ++k) {
    // A tie with the best mean counts as not yet falling, so the walk goes on.
    if (by_cost[static_cast<std::size_t>(k)]->precision.mean >= Best().precision.mean) return false;
  }
  return true;
}

std::vector<int> CostGrid::Beside() const {
  std::vector<int> beside;
  for (int k : {Best().log2_cost - 1, Best().log2_cost + 1}) {
    // Once a neighbour becomes the best, its own neighbours are looked at in turn.
    if (k >= first_log2_cost_ && k <= kLastLog2Cost && !Tried(k)) beside.push_back(k);
  }
  return beside;
}

bool CostGrid::Done() const {
  // WalkedUp is false before the first Record, which keeps Beside from asking for the Best of no
  // points.
  return WalkedUp() && Beside().empty();
}

int CostGrid::NextLog2Cost() const {
  if (points_.empty()) return first_log2_cost_;
  if (!fine_) return points_.back().log2_cost + 2;
  if (WalkedUp()) return Beside().front();
  // Fills the gap first: after -10, -8 and -6 with fine_from_ -8, this gives -7, then skips -6 and
  // gives -5.
  int next = fine_from_ + 1;
  while (Tried(next)) ++next;
  return next;
}

void CostGrid::Record(GridPoint point) {
  points_.push_back(std::move(point));
  // best_ is an index because push_back may move the points.
  const std::size_t index = points_.size() - 1;
  const GridPoint& added = points_[index];
  if (index == 0 || added.precision.mean > Best().precision.mean ||
      (added.precision.mean == Best().precision.mean && added.log2_cost < Best().log2_cost)) {
    best_ = index;
  }
  if (fine_) return;
  // Steps of 4 end where one rises little, or where the next would pass the
  // last cost; the walk then goes on from the cost before that step.
  if (index > 0 && added.precision.mean - points_[index - 1].precision.mean < kSteepRise) {
    fine_ = true;
    // Means 0.50, 0.60, 0.61 at -10, -8, -6 end here: the last rise, 0.01, is under kSteepRise. A
    // fall ends the steps too.
    fine_from_ = points_[index - 1].log2_cost;
  } else if (added.log2_cost + 2 > kLastLog2Cost) {
    fine_ = true;
    fine_from_ = added.log2_cost;
  }
}
