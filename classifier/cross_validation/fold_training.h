#pragma once
// K-fold cross-validation of the classifier on rows held once: every fold
// trains on the same compact rows, its own held out by a mask, never a copy.
//
// A fold trains as LIBLINEAR's train() trains a list of its classes: one
// classifier of each class against the rest (the class's cost weighted, the
// rest's not), or, with two classes, one classifier of the first against the
// second (both weighted); each minimises the L2-loss objective of classify's
// own solver on the primal, by the truncated Newton method, to LIBLINEAR's
// tolerance for its primal solver. A fold predicts its own rows as LIBLINEAR
// predicts: the class of the largest decision value, the first in label
// order on a tie.
//
// The classifiers of a fold go over the rows together (in lockstep, block by
// block), so that a round reads the rows once for all of them; the folds (or
// groups of a fold's classifiers) run at once, one a thread. A fold's work does not depend on which
// thread runs it or when, so the results are the same for any number of threads. Consecutive costs
// start each classifier from its solution at the cost before (a warm start): along a grid of costs
// each step is a short one.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "classifier/weights/class_weights.h"
#include "classifier/primal/compact_rows.h"

struct FoldResult {
  std::size_t tested = 0;   // pictures of the fold
  std::size_t correct = 0;  // of them predicted right
  double precision() const { return static_cast<double>(correct) / static_cast<double>(tested); }
};

class FoldTraining {
 public:
  // rows: the list's rows (they must outlive this); fold: each row's fold,
  // 0 to folds - 1, every fold holding at least one row; weights: the
  // classes' cost weights (empty: all 1); eps: the tolerance as LIBLINEAR's
  // primal solver takes it (the gradient's norm shrunk by eps times the
  // smaller side's share of the rows).
  FoldTraining(const CompactRows& rows, const std::vector<int>& fold, int folds,
               const ClassWeights& weights, double eps, int threads);
  FoldTraining(const FoldTraining&) = delete;
  FoldTraining& operator=(const FoldTraining&) = delete;

  // Trains every fold at cost C, warm-started from the last call's
  // solutions, and tests it on its own rows. One result per fold.
  std::vector<FoldResult> Run(double C);

  int folds() const { return static_cast<int>(folds_.size()); }

  // Every classifier's solution (empty before the first Run), and a start
  // from solutions kept earlier: the next Run then starts from those.
  using Solutions = std::vector<std::vector<double>>;
  Solutions solutions() const;
  void StartFrom(const Solutions& solutions);

 private:
  // One classifier of one fold: its positive class, the rest negative.
  struct Chain {
    std::int32_t positive;
    double positive_weight;
    double negative_weight;
    double tolerance;
    std::vector<double> w;     // empty until first trained
    double norm_per_cost = 0;  // the gradient's norm at w = 0, over the cost
  };
  struct Fold {
    std::vector<std::uint8_t> held_out;  // per row: 1 for the fold's own rows
    std::vector<std::int32_t> classes;   // of its training rows, ascending
    std::vector<Chain> chains;           // one per class, one for two classes, none for one
  };

  // Trains the fold's classifiers first to last (not included) together.
  void Train(Fold* fold, std::size_t first, std::size_t last, double C) const;
  FoldResult Test(const Fold& fold) const;
  std::int32_t Predict(const Fold& fold, std::size_t row) const;

  const CompactRows& rows_;
  int threads_;
  std::vector<std::size_t> blocks_;
  std::vector<Fold> folds_;
};
