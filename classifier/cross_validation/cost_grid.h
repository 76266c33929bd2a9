#pragma once
// The grid of costs a search walks: powers of two, from one low enough that
// every class is under-fit up to the point where the precision has clearly
// passed its peak. Kept apart from the training, so that the walk and the
// choice can be checked on made-up precisions.

#include <cstddef>
#include <vector>

// The folds' precisions at one cost.
struct FoldPrecisions {
  std::vector<double> each;  // in fold order
  double mean = 0;
  double spread = 0;  // standard deviation of the folds' precisions (0 for one fold)
};

// The mean and the spread of the folds' precisions, summed in fold order.
FoldPrecisions Summarise(std::vector<double> fold_precisions);

struct GridPoint {
  int log2_cost = 0;
  double cost = 0;  // 2^log2_cost
  FoldPrecisions precision;
};

// The point of the grid at 2^log2_cost.
GridPoint PointAt(int log2_cost, FoldPrecisions precision);

// The exponent of the first cost: the largest power of two at or below
// 1 / (rows × largest squared row norm), but not below 2^kFirstLog2Cost.
// Below it the solution is about proportional to the cost, so the
// classifiers barely change there; every class is under-fit.
int FirstLog2Cost(std::size_t rows, double largest_squared_norm);

// The walk goes up from the first cost in steps of 4 (two powers of two)
// while the mean precision climbs steeply, then in steps of 2 from the cost
// before the last step up, so that the power of two it stepped over is
// tried too; it stops once the mean precision has clearly passed its peak.
// Each classifier starts from its solution at the cost before. The choice is
// the best mean of all, the smaller cost on a tie.
class CostGrid {
 public:
  // The walk never goes below 2^kFirstLog2Cost, the lowest power of two
  // within the costs a training is given, nor beyond 2^kLastLog2Cost.
  static constexpr int kFirstLog2Cost = -33;
  static constexpr int kLastLog2Cost = 10;
  // Steps of 4 go on while a step raises the mean precision by this much.
  static constexpr double kSteepRise = 0.02;
  // The walk stops once the costs of this many highest powers of two tried
  // are all below the best mean,
  static constexpr int kFallingPoints = 3;
  // or the best lies this many powers of two below the highest (a plateau).
  static constexpr int kFlatPoints = 8;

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
  bool Tried(int log2_cost) const;
  bool WalkedUp() const;
  // The costs beside the best still to try, once the walk is up.
  std::vector<int> Beside() const;

  int first_log2_cost_;
  std::vector<GridPoint> points_;
  std::size_t best_ = 0;
  bool fine_ = false;  // in steps of 2 from fine_from_ on
  int fine_from_ = 0;
};
