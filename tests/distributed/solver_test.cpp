// The pieces of training across processes, in one process: the compact rows,
// the shares, LIBLINEAR's class order, the truncated Newton method (on a
// quadratic, and against LIBLINEAR's own primal solver).

#include <gtest/gtest.h>
#include <linear.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "classifier/primal/compact_rows.h"
#include "distributed/share/list_share.h"
#include "classifier/primal/lockstep_sums.h"
#include "distributed/solver/one_vs_rest_training.h"
#include "classifier/primal/squared_hinge_objective.h"
#include "classifier/primal/newton_method.h"

namespace {

struct Sample {
  std::vector<float> x;
  std::int32_t label;
};

// Sparse random samples (about half the values zero) in a few classes,
// shifted by class so that they can mostly be told apart.
std::vector<Sample> RandomSamples(int count, int features, int classes) {
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
  };
  std::vector<Sample> samples;
  for (int i = 0; i < count; ++i) {
    Sample s;
    s.label = 10 + i % classes;
    for (int j = 0; j < features; ++j) {
      const double u = next();
      s.x.push_back(u < 0.5 ? 0.0f : static_cast<float>(next() + (j % classes == i % classes)));
    }
    samples.push_back(s);
  }
  return samples;
}

TEST(CompactRows, KeepsTheNonZerosAndComputesAsDenseRowsDo) {
  const std::vector<Sample> samples = RandomSamples(20, 30, 3);
  CompactRows rows(30);
  std::size_t nonzeros = 0;
  for (const Sample& s : samples) {
    rows.Add(s.x, s.label);
    for (float v : s.x) nonzeros += v != 0.0f;
  }
  rows.Add(std::vector<float>(30, 0.0f), 7);  // a row of zeros stays a row
  ASSERT_EQ(rows.size(), samples.size() + 1);
  EXPECT_EQ(rows.nonzeros(), nonzeros);
  std::vector<double> v(30);
  for (int j = 0; j < 30; ++j) v[j] = 0.25 * j - 3;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    double dense = 0;
    for (int j = 0; j < 30; ++j) dense += v[j] * samples[i].x[j];
    EXPECT_DOUBLE_EQ(rows.Dot(i, v.data()), dense);
    EXPECT_EQ(rows.label(i), samples[i].label);
    std::vector<double> out(30, 1.0);
    rows.AddScaled(i, -2.0, out.data());
    for (int j = 0; j < 30; ++j) EXPECT_DOUBLE_EQ(out[j], 1.0 - 2.0 * samples[i].x[j]);
  }
  EXPECT_EQ(rows.Dot(samples.size(), v.data()), 0.0);
  // Blocks: consecutive, covering every row, each but the last just reaching
  // the bound (without its last row it would not).
  for (std::size_t bound : {std::size_t{1}, std::size_t{20}, std::size_t{45}, nonzeros + 1}) {
    SCOPED_TRACE("bound " + std::to_string(bound));
    const std::vector<std::size_t> blocks = rows.Blocks(bound);
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(blocks.front(), 0u);
    EXPECT_EQ(blocks.back(), rows.size());
    for (std::size_t b = 0; b + 1 < blocks.size(); ++b) {
      ASSERT_LT(blocks[b], blocks[b + 1]);
      std::size_t held = 0, without_last = 0;
      for (std::size_t i = blocks[b]; i < blocks[b + 1]; ++i) {
        without_last = held;
        for (float x : i < samples.size() ? samples[i].x : std::vector<float>()) held += x != 0.0f;
      }
      if (b + 2 < blocks.size()) {
        EXPECT_GE(held, bound);
        EXPECT_LT(without_last, bound);
      }
    }
  }
  EXPECT_EQ(CompactRows(30).Blocks(5), (std::vector<std::size_t>{0}));
  EXPECT_EQ(rows.label(samples.size()), 7);
  EXPECT_THROW(rows.Add(std::vector<float>(29, 1.0f), 1), std::logic_error);
}

TEST(ListShares, SplitTheListIntoContiguousNearlyEqualShares) {
  struct Case {
    std::size_t total;
    int size;
    std::vector<std::size_t> starts;  // size + 1 of them
  };
  const Case cases[] = {
      {10, 1, {0, 10}},  {10, 3, {0, 4, 7, 10}}, {2, 3, {0, 1, 2, 2}},
      {1, 2, {0, 1, 1}}, {9, 3, {0, 3, 6, 9}},   {7, 4, {0, 2, 4, 6, 7}},
  };
  for (const Case& c : cases) {
    for (int rank = 0; rank <= c.size; ++rank) {
      EXPECT_EQ(ShareStart(c.total, rank, c.size), c.starts[rank])
          << c.total << " entries, " << c.size << " processes, rank " << rank;
    }
  }
}

TEST(LiblinearClassOrder, IsFirstAppearanceButPlusOneBeforeMinusOne) {
  const std::vector<std::vector<std::int32_t>> given = {{-1, 1}, {1, -1}, {3}, {-1, 1, 2}, {0, -1}};
  const std::vector<std::vector<std::int32_t>> expected = {
      {1, -1}, {1, -1}, {3}, {-1, 1, 2}, {0, -1}};
  for (std::size_t c = 0; c < given.size(); ++c) {
    EXPECT_EQ(LiblinearClassOrder(given[c]), expected[c]) << "case " << c;
  }
}

// f(w) = w.A w / 2 - b.w, with A symmetric positive definite: the minimum is
// A^-1 b. With give_diagonal the function tells A's diagonal, and the
// conjugate gradients are preconditioned by it.
NewtonFunction Quadratic(const std::vector<std::vector<double>>& A, const std::vector<double>& b,
                         bool give_diagonal, std::vector<double>* trial,
                         std::vector<double>* current) {
  const std::size_t n = b.size();
  const auto times_A = [A, n](const std::vector<double>& v, std::vector<double>* out) {
    out->assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) (*out)[i] += A[i][j] * v[j];
    }
  };
  NewtonFunction f;
  f.value_at = [=](const std::vector<double>& w) {
    *trial = w;
    std::vector<double> aw;
    times_A(w, &aw);
    double value = 0;
    for (std::size_t i = 0; i < n; ++i) value += 0.5 * w[i] * aw[i] - b[i] * w[i];
    return value;
  };
  f.accept_trial = [=] { *current = *trial; };
  f.gradient = [=](std::vector<double>* g, std::vector<double>* diagonal) {
    times_A(*current, g);
    for (std::size_t i = 0; i < n; ++i) (*g)[i] -= b[i];
    diagonal->clear();
    if (give_diagonal) {
      for (std::size_t i = 0; i < n; ++i) diagonal->push_back(A[i][i]);
    }
  };
  f.hessian_times = times_A;
  // Along w + t s: f(w) + t g.s + t^2 s.A s / 2.
  auto line = std::make_shared<std::vector<double>>();
  f.set_direction = [=](const std::vector<double>& s) { *line = s; };
  f.along_line = [=](double t, double* value, double* slope, double* curvature) {
    std::vector<double> point = *current, as;
    for (std::size_t i = 0; i < n; ++i) point[i] += t * (*line)[i];
    times_A(point, &as);
    *value = 0;
    *slope = 0;
    for (std::size_t i = 0; i < n; ++i) {
      *value += 0.5 * point[i] * as[i] - b[i] * point[i];
      *slope += (as[i] - b[i]) * (*line)[i];
    }
    times_A(*line, &as);
    *curvature = 0;
    for (std::size_t i = 0; i < n; ++i) *curvature += (*line)[i] * as[i];
  };
  f.move_along = [=](double t) {
    for (std::size_t i = 0; i < n; ++i) (*current)[i] += t * (*line)[i];
  };
  return f;
}

// A matrix whose diagonal runs from 1 to 10^4 over n variables, each
// neighbour coupled by a tenth of the geometric mean of their diagonals
// (positive definite): the scales a large cost gives the features.
std::vector<std::vector<double>> BadlyScaled(std::size_t n) {
  std::vector<std::vector<double>> A(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    A[i][i] = std::pow(10.0, 4.0 * static_cast<double>(i) / static_cast<double>(n - 1));
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    A[i][i + 1] = A[i + 1][i] = 0.1 * std::sqrt(A[i][i] * A[i + 1][i + 1]);
  }
  return A;
}

TEST(NewtonMethod, FindsTheMinimumOfAQuadraticWithOrWithoutAPreconditioner) {
  const std::vector<std::vector<std::vector<double>>> matrices = {
      {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}},
      BadlyScaled(40),
  };
  for (const auto& A : matrices) {
    const std::vector<double> b(A.size(), 1.0);
    int steps[2] = {0, 0};
    for (bool give_diagonal : {false, true}) {
      SCOPED_TRACE(std::to_string(A.size()) + " variables, diagonal " +
                   (give_diagonal ? "given" : "not given"));
      std::vector<double> trial, current;
      const NewtonFunction f = Quadratic(A, b, give_diagonal, &trial, &current);
      std::vector<double> w(A.size(), 0.0);
      int told = 0;
      const NewtonResult result =
          MinimizeByNewtonMethod(f, 1e-6, 100, &w, [&told](const NewtonIteration&) { ++told; });
      for (std::size_t i = 0; i < A.size(); ++i) {
        double aw = 0;
        for (std::size_t j = 0; j < A.size(); ++j) aw += A[i][j] * w[j];
        EXPECT_NEAR(aw, b[i], 1e-5) << "row " << i;
      }
      EXPECT_EQ(told, result.iterations);
      EXPECT_LE(result.gradient_norm, 1e-6 * result.first_gradient_norm);
      steps[give_diagonal] = result.cg_steps;
    }
    // Where the scales differ, the scaled problem needs far fewer steps.
    if (A.size() > 3) {
      EXPECT_LT(2 * steps[1], steps[0]);
    }
  }
}

// The gradient is the derivative of the value, and the Hessian's product the
// derivative of the gradient, away from the kinks at margin 1; the diagonal
// given with the gradient is that of the Hessian whose products it gives.
TEST(SquaredHingeObjective, GradientAndHessianAreTheDerivatives) {
  const int n = 10;
  const std::vector<Sample> samples = RandomSamples(40, n, 3);
  CompactRows rows(n);
  for (const Sample& s : samples) rows.Add(s.x, s.label);
  // One process, the pass at once.
  SquaredHingeObjective objective(
      rows, 11, 0.5, [&rows](const RowPass& pass, std::vector<double>*) { pass(0, rows.size()); });
  const NewtonFunction f = objective.Function();
  std::vector<double> w(n), v(n);
  for (int j = 0; j < n; ++j) {
    w[j] = 0.05 * (j % 4) - 0.07;
    v[j] = 0.3 - 0.05 * j;
  }
  f.value_at(w);
  f.accept_trial();
  std::vector<double> g, diagonal, hv;
  f.gradient(&g, &diagonal);
  ASSERT_EQ(diagonal.size(), static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    std::vector<double> unit(n, 0.0), column;
    unit[j] = 1;
    f.hessian_times(unit, &column);
    EXPECT_NEAR(diagonal[j], column[j], 1e-12 * column[j]) << "weight " << j;
  }
  f.hessian_times(v, &hv);
  const double h = 1e-6;
  for (int j = 0; j < n; ++j) {
    std::vector<double> ahead = w, behind = w;
    ahead[j] += h;
    behind[j] -= h;
    EXPECT_NEAR((f.value_at(ahead) - f.value_at(behind)) / (2 * h), g[j], 1e-6) << "weight " << j;
  }
  std::vector<double> moved = w;
  for (int j = 0; j < n; ++j) moved[j] += h * v[j];
  f.value_at(moved);
  f.accept_trial();
  std::vector<double> g_moved;
  f.gradient(&g_moved, &diagonal);
  for (int j = 0; j < n; ++j) {
    EXPECT_NEAR((g_moved[j] - g[j]) / h, hv[j], 1e-4) << "weight " << j;
  }
  // Each value, gradient (with its diagonal) and product is one sum.
  EXPECT_EQ(objective.sums(), 3 * n + 5);
}

// Along a line w + t s, the value is f's at that point, the slope and the
// curvature its derivatives in t (away from the kinks), and moving along it
// makes that point the current one, as a value and an accepted trial would.
TEST(SquaredHingeObjective, TheLineSearchSeesTheFunctionAlongTheLine) {
  const int n = 10;
  const std::vector<Sample> samples = RandomSamples(40, n, 3);
  CompactRows rows(n);
  for (const Sample& s : samples) rows.Add(s.x, s.label);
  const std::vector<std::uint8_t> held_out = {1, 0, 0, 1};  // and the rest taking part
  std::vector<std::uint8_t> mask(rows.size(), 0);
  for (std::size_t i = 0; i < held_out.size(); ++i) mask[i] = held_out[i];
  SquaredHingeObjective objective(
      rows, 11, 0.5, [&rows](const RowPass& pass, std::vector<double>*) { pass(0, rows.size()); },
      2.0, 1.0, &mask);
  const NewtonFunction f = objective.Function();
  std::vector<double> w(n), s(n);
  for (int j = 0; j < n; ++j) {
    w[j] = 0.05 * (j % 4) - 0.07;
    s[j] = 0.3 - 0.05 * j;
  }
  f.value_at(w);
  f.accept_trial();
  f.set_direction(s);
  for (double t : {0.0, 0.4, 1.3}) {
    SCOPED_TRACE("t = " + std::to_string(t));
    std::vector<double> point = w;
    for (int j = 0; j < n; ++j) point[j] += t * s[j];
    double value = 0, slope = 0, curvature = 0;
    f.along_line(t, &value, &slope, &curvature);
    EXPECT_NEAR(value, f.value_at(point), 1e-12 * value);
    const double h = 1e-6;
    double ahead = 0, behind = 0, slope_ahead = 0, slope_behind = 0, ignored = 0;
    f.along_line(t + h, &ahead, &slope_ahead, &ignored);
    f.along_line(t - h, &behind, &slope_behind, &ignored);
    EXPECT_NEAR((ahead - behind) / (2 * h), slope, 1e-6);
    EXPECT_NEAR((slope_ahead - slope_behind) / (2 * h), curvature, 1e-4);
  }
  std::vector<double> g_moved, g_accepted, diagonal_moved, diagonal_accepted;
  f.move_along(0.7);
  f.gradient(&g_moved, &diagonal_moved);
  std::vector<double> point = w;
  for (int j = 0; j < n; ++j) point[j] += 0.7 * s[j];
  f.value_at(point);
  f.accept_trial();
  f.gradient(&g_accepted, &diagonal_accepted);
  for (int j = 0; j < n; ++j) {
    EXPECT_NEAR(g_moved[j], g_accepted[j], 1e-12) << "weight " << j;
    EXPECT_EQ(diagonal_moved[j], diagonal_accepted[j]) << "weight " << j;
  }
}

void Quiet(const char*) {}

// LIBLINEAR's own primal solver for the same problem, run to a tight
// tolerance, gives each classifier's optimum.
std::vector<std::vector<double>> LiblinearWeights(const std::vector<Sample>& samples, int n,
                                                  std::vector<int>* labels) {
  std::vector<std::vector<feature_node>> nodes;
  std::vector<feature_node*> x;
  std::vector<double> y;
  for (const Sample& s : samples) {
    std::vector<feature_node> row;
    for (int j = 0; j < n; ++j) {
      if (s.x[j] != 0.0f) row.push_back({j + 1, s.x[j]});
    }
    row.push_back({-1, 0});
    nodes.push_back(row);
    y.push_back(s.label);
  }
  for (auto& row : nodes) x.push_back(row.data());
  problem prob{};
  prob.l = static_cast<int>(samples.size());
  prob.n = n;
  prob.y = y.data();
  prob.x = x.data();
  prob.bias = -1;
  parameter param{};
  param.solver_type = L2R_L2LOSS_SVC;
  param.eps = 1e-9;
  param.C = 0.01;
  set_print_string_function(Quiet);
  model* trained = train(&prob, &param);
  set_print_string_function(nullptr);
  const int classifiers = trained->nr_class == 2 ? 1 : trained->nr_class;
  std::vector<std::vector<double>> w(classifiers, std::vector<double>(n));
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < classifiers; ++k) w[k][j] = trained->w[j * classifiers + k];
  }
  labels->assign(trained->label, trained->label + trained->nr_class);
  free_and_destroy_model(&trained);
  return w;
}

TEST(OneVsRestTraining, ReachesTheOptimumOfLiblinearsPrimalSolver) {
  for (int classes : {2, 3}) {
    SCOPED_TRACE(std::to_string(classes) + " classes");
    const int n = 12;
    const std::vector<Sample> samples = RandomSamples(80, n, classes);
    std::vector<int> liblinear_labels;
    const auto expected = LiblinearWeights(samples, n, &liblinear_labels);

    CompactRows rows(n);
    std::vector<std::int32_t> first_appearance;
    for (const Sample& s : samples) {
      rows.Add(s.x, s.label);
      bool seen = false;
      for (std::int32_t l : first_appearance) seen = seen || l == s.label;
      if (!seen) first_appearance.push_back(s.label);
    }
    OneVsRestSettings settings;
    settings.tolerance = 1e-8;
    OneVsRestSummary summary;
    model* trained = TrainOneVsRest(rows, LiblinearClassOrder(first_appearance), settings,
                                    ProcessGroup{}, nullptr, &summary);
    ASSERT_EQ(trained->nr_class, classes);
    EXPECT_EQ(std::vector<int>(trained->label, trained->label + classes), liblinear_labels);
    EXPECT_EQ(trained->nr_feature, n);
    EXPECT_EQ(trained->bias, -1);
    const int classifiers = static_cast<int>(expected.size());
    for (int k = 0; k < classifiers; ++k) {
      for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(trained->w[j * classifiers + k], expected[k][j], 1e-6)
            << "classifier " << k << ", weight " << j;
      }
    }
    EXPECT_GT(summary.iterations, 0);
    EXPECT_EQ(summary.bytes_sent, 0u);  // one process sends nothing
    free_and_destroy_model(&trained);
  }
}

// Members asking for different numbers of sums all finish; they run one at a
// time in member order. A round passes over the rows block by block, every
// asking member's part of a block before the next block, then sums what every
// member still going asked for (in one process, a sum leaves the values as
// the pass made them).
TEST(LockstepSums, RunsMembersInTurnAndPassesAndSumsARoundTogether) {
  LockstepSums lockstep(3, {0, 2, 5, 6}, LockstepSums::NoSumAcross);
  std::vector<int> order;
  std::vector<std::string> passes;  // member:begin-end, in the order run
  std::vector<double> last(3, 0.0);
  lockstep.Run([&](int member, const PassAndSum& sum) {
    for (int n = 0; n <= member; ++n) {
      order.push_back(member);
      std::vector<double> values(2 + member, member + 0.5 * n);
      sum(
          [&, member](std::size_t begin, std::size_t end) {
            passes.push_back(std::to_string(member) + ":" + std::to_string(begin) + "-" +
                             std::to_string(end));
            values.back() += static_cast<double>(end - begin);
          },
          &values);
      last[member] = values.back();
    }
  });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 1, 2, 2}));
  EXPECT_EQ(passes,
            (std::vector<std::string>{"0:0-2", "1:0-2", "2:0-2", "0:2-5", "1:2-5", "2:2-5", "0:5-6",
                                      "1:5-6", "2:5-6", "1:0-2", "2:0-2", "1:2-5", "2:2-5", "1:5-6",
                                      "2:5-6", "2:0-2", "2:2-5", "2:5-6"}));
  EXPECT_EQ(last, (std::vector<double>{6.0, 7.5, 9.0}));  // every row passed once a sum
  EXPECT_EQ(lockstep.rounds(), 3);
  EXPECT_EQ(lockstep.bytes_sent(), 0u);
}

TEST(LockstepSums, AMembersFailureEndsTheOthersAndComesBack) {
  LockstepSums lockstep(3, {0, 1}, LockstepSums::NoSumAcross);
  int ended = 0;
  const RowPass nothing = [](std::size_t, std::size_t) {};
  EXPECT_THROW(lockstep.Run([&](int member, const PassAndSum& sum) {
    std::vector<double> values(1, 1.0);
    sum(nothing, &values);
    if (member == 1) throw std::runtime_error("member 1 failed");
    sum(nothing, &values);
    sum(nothing, &values);
    ++ended;
  }),
               std::runtime_error);
  EXPECT_LE(ended, 1);  // member 0 may finish its round before member 1 fails
}

}  // namespace
