/*
 * Evaluates the squared hinge loss of one class against the rest, with its regularisation term and
 * derivatives, for a Newton method that calls it through the functions bound in Function. ValueAt
 * computes the margins at a trial point; AcceptTrial makes that point current and lists the rows
 * that still cost something, the ones Gradient and HessianTimes run over. On a line, SetDirection
 * must come before AlongLine and MoveAlong, which reuse its products. Sums over rows go through
 * the caller's pass, and the regularisation terms are added after it, so that they count once and
 * not once per process.
 */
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

// The functions hold a bare pointer to this object, so it must outlive the returned struct and
// every copy of it.
NewtonFunction SquaredHingeObjective::Function() {
  NewtonFunction function;
  function.value_at = [this](const std::vector<double>& w) { return ValueAt(w); };
  function.accept_trial = [this] { AcceptTrial(); };
  function.gradient = [this](std::vector<double>* gradient, std::vector<double>* diagonal) {
    Gradient(gradient, diagonal);
  };
  function.hessian_times = [this](const std::vector<double>& v, std::vector<double>* product) {
    HessianTimes(v, product);
  };
  function.set_direction = [this](const std::vector<double>& s) { SetDirection(s); };
  function.along_line = [this](double t, double* value, double* slope, double* curvature) {
    AlongLine(t, value, slope, curvature);
  };
  function.move_along = [this](double t) { MoveAlong(t); };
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
  // A copy is kept because AcceptTrial takes no argument and makes this very point the current
  // one.
  trial_w_ = w;
  std::vector<double> loss(1, 0.0);
  PassAndSumOf(
      [this, &loss](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          if (HeldOut(i)) continue;
          const double margin = Sign(i) * rows_.Dot(i, trial_w_.data());
          trial_margins_[i] = margin;
          // A row at margin 1 or above costs nothing; one at 0.5 adds a quarter of its weight.
          if (margin < 1) loss[0] += Weight(i) * ((1 - margin) * (1 - margin));
        }
      },
      &loss);
  double ww = 0;
  for (double value : w) ww += value * value;
  return 0.5 * ww + C_ * loss[0];
}

void SquaredHingeObjective::AcceptTrial() {
  // The swaps avoid copying but leave the former point in the trial vectors, so a second call
  // without a new ValueAt would bring that point back.
  current_w_.swap(trial_w_);
  current_margins_.swap(trial_margins_);
  active_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // ValueAt never writes a held-out row's margin, which stays at its initial 0 and so below 1;
    // only the HeldOut test keeps such rows out. Pushing in row order keeps active_ sorted for
    // ForActiveRows.
    if (current_margins_[i] < 1 && !HeldOut(i)) active_.push_back(i);
  }
}

// w + 2C sum over the active rows of r_i (w.x_i - y_i) x_i, and w.x_i - y_i =
// y_i (margin_i - 1); the Hessian's diagonal, 1 + 2C sum over the active rows
// of r_i x_ij^2, comes from the same pass and the same sum, one vector after
// the other.
void SquaredHingeObjective::Gradient(std::vector<double>* gradient, std::vector<double>* diagonal) {
  const std::size_t n = current_w_.size();
  std::vector<double>& both = gradient_and_diagonal_;
  both.assign(2 * n, 0.0);
  PassAndSumOf(
      [this, &both, n](std::size_t begin, std::size_t end) {
        ForActiveRows(begin, end, [this, &both, n](std::size_t i) {
          // For a row of the other classes with w.x = 0.5 the margin is -0.5, and the factor -1 *
          // (-0.5 - 1) = 1.5 is indeed w.x - y.
          rows_.AddScaled(i, Weight(i) * (Sign(i) * (current_margins_[i] - 1)), both.data());
          rows_.AddScaledSquares(i, Weight(i), both.data() + n);
        });
      },
      &both);
  gradient->resize(n);
  diagonal->resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    (*gradient)[j] = current_w_[j] + 2 * C_ * both[j];
    (*diagonal)[j] = 1 + 2 * C_ * both[n + j];
  }
}

// v + 2C sum over the active rows of r_i (x_i.v) x_i.
void SquaredHingeObjective::HessianTimes(const std::vector<double>& v,
                                         std::vector<double>* product) {
  // The product is cleared before v is read, so the two must be different vectors.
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

void SquaredHingeObjective::SetDirection(const std::vector<double>& s) {
  direction_ = s;
  ws_ = 0;
  ss_ = 0;
  ww_ = 0;
  for (std::size_t j = 0; j < s.size(); ++j) {
    ws_ += current_w_[j] * s[j];
    ss_ += s[j] * s[j];
    ww_ += current_w_[j] * current_w_[j];
  }
  along_.resize(rows_.size());
  // This pass only fills along_, which stays with the process that holds the rows, so there is
  // nothing to add up.
  std::vector<double> none;
  PassAndSumOf(
      [this](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          if (!HeldOut(i)) along_[i] = Sign(i) * rows_.Dot(i, direction_.data());
        }
      },
      &none);
}

// f(w + t s) = (w.w + 2t w.s + t^2 s.s) / 2 + C sum r_i max(0, 1 - m_i - t z_i)^2,
// m_i the margin at w and z_i = y_i x_i.s.
void SquaredHingeObjective::AlongLine(double t, double* value, double* slope, double* curvature) {
  std::vector<double> sums(3, 0.0);
  PassAndSumOf(
      [this, t, &sums](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          if (HeldOut(i)) continue;
          // Margins change linearly along the line, so no row's features are read again. With
          // margin 0.5, z = 1 and t = 0.25 the slack is 0.25, and at weight 1 the three sums gain
          // 0.0625, 0.25 and 1.
          const double slack = 1 - current_margins_[i] - t * along_[i];
          if (slack <= 0) continue;
          const double r = Weight(i);
          sums[0] += r * (slack * slack);
          sums[1] += r * (along_[i] * slack);
          sums[2] += r * (along_[i] * along_[i]);
        }
      },
      &sums);
  *value = 0.5 * (ww_ + 2 * t * ws_ + t * t * ss_) + C_ * sums[0];
  *slope = ws_ + t * ss_ - 2 * C_ * sums[1];
  *curvature = ss_ + 2 * C_ * sums[2];
}

// Moves the current point by t times the stored direction and rebuilds the active rows from the
// updated margins, without a pass. The products ws_ and ww_ still belong to the point left behind,
// so SetDirection must run again before the next AlongLine.
void SquaredHingeObjective::MoveAlong(double t) {
  for (std::size_t j = 0; j < current_w_.size(); ++j) current_w_[j] += t * direction_[j];
  active_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (HeldOut(i)) continue;
    current_margins_[i] += t * along_[i];
    if (current_margins_[i] < 1) active_.push_back(i);
  }
}
