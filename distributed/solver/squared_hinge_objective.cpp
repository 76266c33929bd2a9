/*
 * Computes the value, gradient and Hessian products of a squared hinge loss with an L2 term, over
 * rows that may be split among several processes: each method adds up its local rows and passes
 * the partial result to sum_. ValueAt leaves a trial point and its margins, AcceptTrial makes them
 * current, and Gradient and HessianTimes then work from that accepted state. A value must
 * therefore be computed and accepted before either is called.
 */
#include "distributed/solver/squared_hinge_objective.h"

#include <utility>

SquaredHingeObjective::SquaredHingeObjective(const CompactRows& rows, std::int32_t positive_label,
                                             double C,
                                             std::function<void(std::vector<double>*)> sum)
    : rows_(rows),
      positive_label_(positive_label),
      C_(C),
      sum_(std::move(sum)),
      trial_margins_(rows.size()),
      current_margins_(rows.size()) {}

NewtonFunction SquaredHingeObjective::Function() {
  NewtonFunction function;
  // The callbacks capture this, so the object must stay in place for as long as the returned
  // function is used.
  function.value_at = [this](const std::vector<double>& w) { return ValueAt(w); };
  function.accept_trial = [this] { AcceptTrial(); };
  function.gradient = [this](std::vector<double>* gradient) { Gradient(gradient); };
  function.hessian_times = [this](const std::vector<double>& v, std::vector<double>* product) {
    HessianTimes(v, product);
  };
  return function;
}

void SquaredHingeObjective::Sum(std::vector<double>* values) {
  sum_(values);
  ++sums_;
}

double SquaredHingeObjective::ValueAt(const std::vector<double>& w) {
  trial_w_ = w;
  std::vector<double> loss(1, 0.0);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const double margin = Sign(i) * rows_.Dot(i, w.data());
    trial_margins_[i] = margin;
    // A row on the negative side with w.x = 0.5 has margin -0.5 and adds 1.5 * 1.5 = 2.25.
    if (margin < 1) loss[0] += (1 - margin) * (1 - margin);
  }
  Sum(&loss);
  // The w term is added after the sum, since summing it too would count it once per process.
  double ww = 0;
  for (double value : w) ww += value * value;
  return 0.5 * ww + C_ * loss[0];
}

void SquaredHingeObjective::AcceptTrial() {
  current_w_.swap(trial_w_);
  current_margins_.swap(trial_margins_);
  active_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (current_margins_[i] < 1) active_.push_back(i);
  }
}

// w + 2C sum over the active rows of (w.x_i - y_i) x_i, and w.x_i - y_i =
// y_i (margin_i - 1).
void SquaredHingeObjective::Gradient(std::vector<double>* gradient) {
  gradient->assign(current_w_.size(), 0.0);
  for (std::size_t i : active_) {
    rows_.AddScaled(i, Sign(i) * (current_margins_[i] - 1), gradient->data());
  }
  Sum(gradient);
  for (std::size_t j = 0; j < gradient->size(); ++j) {
    (*gradient)[j] = current_w_[j] + 2 * C_ * (*gradient)[j];
  }
}

// v + 2C sum over the active rows of (x_i.v) x_i.
void SquaredHingeObjective::HessianTimes(const std::vector<double>& v,
                                         std::vector<double>* product) {
  product->assign(v.size(), 0.0);
  for (std::size_t i : active_) rows_.AddScaled(i, rows_.Dot(i, v.data()), product->data());
  Sum(product);
  for (std::size_t j = 0; j < product->size(); ++j) {
    (*product)[j] = v[j] + 2 * C_ * (*product)[j];
  }
}
