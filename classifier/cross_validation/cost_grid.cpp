#include "classifier/cross_validation/cost_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

GridPoint Summarise(int log2_cost, std::vector<double> fold_precisions) {
  GridPoint point;
  point.log2_cost = log2_cost;
  point.cost = std::ldexp(1.0, log2_cost);
  const double count = static_cast<double>(fold_precisions.size());
  double sum = 0;
  for (double precision : fold_precisions) sum += precision;
  point.mean = count > 0 ? sum / count : 0;
  double squares = 0;
  for (double precision : fold_precisions) {
    squares += (precision - point.mean) * (precision - point.mean);
  }
  point.spread = count > 1 ? std::sqrt(squares / (count - 1)) : 0;
  point.fold_precisions = std::move(fold_precisions);
  return point;
}

int FirstLog2Cost(std::size_t rows, double largest_squared_norm) {
  const double product =
      static_cast<double>(std::max<std::size_t>(rows, 1)) * std::max(largest_squared_norm, 1e-300);
  // floor(log2(1 / product)), from the exponent frexp gives: product =
  // m 2^e with 0.5 <= m < 1, so 1 / product lies in (2^-e, 2^(1-e)].
  int exponent = 0;
  const double mantissa = std::frexp(product, &exponent);
  const int first = mantissa == 0.5 ? 1 - exponent : -exponent;
  return std::min(first, CostGrid::kLastLog2Cost);
}

CostGrid::CostGrid(int first_log2_cost)
    : first_log2_cost_(std::min(first_log2_cost, kLastLog2Cost)) {}

bool CostGrid::WalkedUp() const {
  if (walked_ == 0) return false;
  return points_[walked_ - 1].log2_cost + kStep > kLastLog2Cost || below_best_ >= kFallingPoints ||
         walked_ - 1 - best_walked_ >= static_cast<std::size_t>(kFlatPoints);
}

std::vector<int> CostGrid::Beside() const {
  std::vector<int> beside;
  const int best = points_[best_walked_].log2_cost;
  for (int k : {best - 1, best + 1}) {
    if (k < first_log2_cost_ || k > kLastLog2Cost) continue;
    bool tried = false;
    for (const GridPoint& point : points_) tried |= point.log2_cost == k;
    if (!tried) beside.push_back(k);
  }
  return beside;
}

bool CostGrid::Done() const {
  return WalkedUp() && Beside().empty();
}

int CostGrid::NextLog2Cost() const {
  if (walked_ == 0) return first_log2_cost_;
  if (!WalkedUp()) return points_[walked_ - 1].log2_cost + kStep;
  return Beside().front();
}

void CostGrid::Record(GridPoint point) {
  const bool walking = !WalkedUp();
  points_.push_back(std::move(point));
  const std::size_t index = points_.size() - 1;
  const double mean = points_[index].mean;
  // The best mean; among equal means the smaller cost, which the walk up
  // meets first but a point beside the best may bring later.
  if (index == 0 || mean > points_[best_].mean ||
      (mean == points_[best_].mean && points_[index].log2_cost < points_[best_].log2_cost)) {
    best_ = index;
  }
  if (!walking) return;
  ++walked_;
  if (index == 0 || mean > points_[best_walked_].mean) {
    best_walked_ = index;
    below_best_ = 0;
  } else if (mean < points_[best_walked_].mean) {
    ++below_best_;
  } else {
    below_best_ = 0;
  }
}
