#pragma once
// One class against the rest as L2-regularised L2-loss support vector
// classification without a bias term, over rows spread across processes:
//   f(w) = w.w / 2 + C sum_i r_i max(0, 1 - y_i w.x_i)^2,
// y_i = +1 for the rows of the class, -1 for the others, and r_i the weight
// of the row's side (1 unless the classes are weighted; a factor of exactly
// 1 leaves every sum as it is without weights). Each value, gradient (with
// the Hessian's diagonal), Hessian-vector product and line's direction is a
// pass over this process's rows and one sum across the processes, both left
// to the caller's PassAndSum; a value along the line is a pass over the
// rows' margins alone, and a move along it none.

#include <cstdint>
#include <functional>
#include <vector>

#include "classifier/primal/compact_rows.h"
#include "classifier/primal/row_pass.h"
#include "classifier/primal/newton_method.h"

class SquaredHingeObjective {
 public:
  // rows must outlive the objective; pass_and_sum runs a pass over the rows
  // and sums its vector across the processes. held_out, when given (and
  // outliving the objective), marks rows that take no part: the objective is
  // that of the other rows (the training rows of a fold).
  SquaredHingeObjective(const CompactRows& rows, std::int32_t positive_label, double C,
                        PassAndSum pass_and_sum, double positive_weight = 1.0,
                        double negative_weight = 1.0,
                        const std::vector<std::uint8_t>* held_out = nullptr);
  SquaredHingeObjective(const SquaredHingeObjective&) = delete;
  SquaredHingeObjective& operator=(const SquaredHingeObjective&) = delete;

  // What the Newton method asks for, bound to this objective.
  NewtonFunction Function();

  // Sums across the processes so far.
  int sums() const { return sums_; }

 private:
  double ValueAt(const std::vector<double>& w);
  void AcceptTrial();
  void Gradient(std::vector<double>* gradient, std::vector<double>* diagonal);
  void HessianTimes(const std::vector<double>& v, std::vector<double>* product);
  void SetDirection(const std::vector<double>& s);
  void AlongLine(double t, double* value, double* slope, double* curvature);
  void MoveAlong(double t);
  void PassAndSumOf(const RowPass& pass, std::vector<double>* values);
  template <typename Visit>
  void ForActiveRows(std::size_t begin, std::size_t end, Visit visit) const;
  double Sign(std::size_t row) const { return rows_.label(row) == positive_label_ ? 1.0 : -1.0; }
  bool HeldOut(std::size_t row) const { return held_out_ != nullptr && (*held_out_)[row] != 0; }
  double Weight(std::size_t row) const {
    return rows_.label(row) == positive_label_ ? positive_weight_ : negative_weight_;
  }

  const CompactRows& rows_;
  std::int32_t positive_label_;
  double C_;
  double positive_weight_;
  double negative_weight_;
  const std::vector<std::uint8_t>* held_out_;
  PassAndSum pass_and_sum_;
  std::vector<double> trial_w_, current_w_;
  std::vector<double> trial_margins_, current_margins_;  // y_i w.x_i of this process's rows
  std::vector<std::size_t> active_;            // rows with margin below 1 at the current point
  std::vector<double> gradient_and_diagonal_;  // the one vector their pass sums
  // The line search's direction s, w.s, s.s, w.w and y_i x_i.s of this
  // process's rows.
  std::vector<double> direction_;
  double ws_ = 0, ss_ = 0, ww_ = 0;
  std::vector<double> along_;
  int sums_ = 0;
};
