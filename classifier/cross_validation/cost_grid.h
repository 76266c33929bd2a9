#pragma once
// The grid of costs a search walks: powers of two, from one low enough that
// every class is under-fit up to the point where the precision has clearly
// passed its peak. Kept apart from the training, so that the walk and the
// choice can be checked on made-up precisions.

#include <cstddef>
#include <vector>

struct GridPoint {
  int log2_cost = 0;
  double cost = 0;                      // 2^log2_cost
  std::vector<double> fold_precisions;  // in fold order
  double mean = 0;
  double spread = 0;  // standard deviation of the folds' precisions (0 for one fold)
};

// The mean and the spread of the folds' precisions, summed in fold order.
GridPoint Summarise(int log2_cost, std::vector<double> fold_precisions);

// The exponent of the first cost: the largest power of two at or below
// 1 / (rows × largest squared row norm). Below it the solution is about
// proportional to the cost, so the classifiers barely change there; every
// class is under-fit.
int FirstLog2Cost(std::size_t rows, double largest_squared_norm);

// The walk goes up in steps of 4 (two powers of two) from the first cost,
// each classifier starting from its solution at the cost before, until the
// mean precision has clearly passed its peak; then it tries the two powers
// of two beside the best cost, and chooses the best mean of all.
class CostGrid {
 public:
  // The walk never goes beyond 2^kLastLog2Cost.
  static constexpr int kLastLog2Cost = 10;
  static constexpr int kStep = 2;  // in powers of two
  // The walk up stops after this many costs in a row below the best mean,
  static constexpr int kFallingPoints = 2;
  // or after this many without a better one (a plateau).
  static constexpr int kFlatPoints = 4;

  explicit CostGrid(int first_log2_cost);

  bool Done() const;
  // The exponent of the next cost to try; only while not Done.
  int NextLog2Cost() const;
  void Record(GridPoint point);

  // In the order tried.
  const std::vector<GridPoint>& points() const { return points_; }
  // The point of the best mean, the smallest cost among equals. Only after a
  // Record.
  const GridPoint& Best() const { return points_[best_]; }

 private:
  bool WalkedUp() const;
  // The costs beside the best of the walk up still to try.
  std::vector<int> Beside() const;

  int first_log2_cost_;
  std::vector<GridPoint> points_;
  std::size_t walked_ = 0;       // points of the walk up (the first ones)
  std::size_t best_ = 0;         // of all points
  std::size_t best_walked_ = 0;  // of the walk up
  int below_best_ = 0;           // the latest points of the walk up in a row below its best
};
