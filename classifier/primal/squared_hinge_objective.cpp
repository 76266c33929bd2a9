#include "classifier/primal/squared_hinge_objective.h"

#include <algorithm>
#include <utility>

SquaredHingeObjective::SquaredHingeObjective(const CompactRows& rows, std::int32_t positive_label,
                                             double C, PassAndSum pass_and_sum,
                                             double positive_weight, double negative_weight,
                                             const std::vector<std::uint8_t>* held_out)
    : rows_(rows),
      positive_label_(positive_label),
      C_(C),
      positive_weight_(positive_weight),
      negative_weight_(negative_weight),
      held_out_(held_out),
      pass_and_sum_(std::move(pass_and_sum)),
      trial_margins_(rows.size()),
      current_margins_(rows.size()) {}

NewtonFunction SquaredHingeObjective::Function() {
  NewtonFunction function;
  function.value_at = [this](const std::vector<double>& w) { return ValueAt(w); };
  function.accept_trial = [this] { AcceptTrial(); };
  function.gradient = [this](std::vector<double>* gradient) { Gradient(gradient); };
  function.hessian_times = [this](const std::vector<double>& v, std::vector<double>* product) {
    HessianTimes(v, product);
  };
  return function;
}

void SquaredHingeObjective::PassAndSumOf(const RowPass& pass, std::vector<double>* values) {
  pass_and_sum_(pass, values);
  ++sums_;
}

// The active rows among [begin, end), in order: active_ is sorted.
template <typename Visit>
void SquaredHingeObjective::ForActiveRows(std::size_t begin, std::size_t end, Visit visit) const {
  for (auto it = std::lower_bound(active_.begin(), active_.end(), begin);
       it != active_.end() && *it < end; ++it) {
    visit(*it);
  }
}

double SquaredHingeObjective::ValueAt(const std::vector<double>& w) {
  trial_w_ = w;
  std::vector<double> loss(1, 0.0);
  PassAndSumOf(
      [this, &loss](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          if (HeldOut(i)) continue;
          const double margin = Sign(i) * rows_.Dot(i, trial_w_.data());
          trial_margins_[i] = margin;
          if (margin < 1) loss[0] += Weight(i) * ((1 - margin) * (1 - margin));
        }
      },
      &loss);
  double ww = 0;
  for (double value : w) ww += value * value;
  return 0.5 * ww + C_ * loss[0];
}

void SquaredHingeObjective::AcceptTrial() {
  current_w_.swap(trial_w_);
  current_margins_.swap(trial_margins_);
  active_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (current_margins_[i] < 1 && !HeldOut(i)) active_.push_back(i);
  }
}

// w + 2C sum over the active rows of r_i (w.x_i - y_i) x_i, and w.x_i - y_i =
// y_i (margin_i - 1).
void SquaredHingeObjective::Gradient(std::vector<double>* gradient) {
  gradient->assign(current_w_.size(), 0.0);
  PassAndSumOf(
      [this, gradient](std::size_t begin, std::size_t end) {
        ForActiveRows(begin, end, [this, gradient](std::size_t i) {
          rows_.AddScaled(i, Weight(i) * (Sign(i) * (current_margins_[i] - 1)), gradient->data());
        });
      },
      gradient);
  for (std::size_t j = 0; j < gradient->size(); ++j) {
    (*gradient)[j] = current_w_[j] + 2 * C_ * (*gradient)[j];
  }
}

// v + 2C sum over the active rows of r_i (x_i.v) x_i.
void SquaredHingeObjective::HessianTimes(const std::vector<double>& v,
                                         std::vector<double>* product) {
  product->assign(v.size(), 0.0);
  PassAndSumOf(
      [this, &v, product](std::size_t begin, std::size_t end) {
        ForActiveRows(begin, end, [this, &v, product](std::size_t i) {
          rows_.AddScaled(i, Weight(i) * rows_.Dot(i, v.data()), product->data());
        });
      },
      product);
  for (std::size_t j = 0; j < product->size(); ++j) {
    (*product)[j] = v[j] + 2 * C_ * (*product)[j];
  }
}
