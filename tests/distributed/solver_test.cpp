// The pieces of training across processes, in one process: the compact rows,
// the shares, LIBLINEAR's class order, the trust-region Newton method (on a
// quadratic, and against LIBLINEAR's own primal solver).

#include <gtest/gtest.h>
#include <linear.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "classifier/primal/compact_rows.h"
#include "distributed/share/list_share.h"
#include "classifier/primal/lockstep_sums.h"
#include "distributed/solver/one_vs_rest_training.h"
#include "classifier/primal/squared_hinge_objective.h"
#include "classifier/primal/trust_region_newton.h"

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
// A^-1 b.
TEST(TrustRegionNewton, FindsTheMinimumOfAQuadratic) {
  const std::vector<std::vector<double>> A = {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}};
  const std::vector<double> b = {1, -2, 3};
  const auto times_A = [&A](const std::vector<double>& v, std::vector<double>* out) {
    out->assign(3, 0.0);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) (*out)[i] += A[i][j] * v[j];
    }
  };
  std::vector<double> trial, current;
  NewtonFunction f;
  f.value_at = [&](const std::vector<double>& w) {
    trial = w;
    std::vector<double> aw;
    times_A(w, &aw);
    double value = 0;
    for (int i = 0; i < 3; ++i) value += 0.5 * w[i] * aw[i] - b[i] * w[i];
    return value;
  };
  f.accept_trial = [&] { current = trial; };
  f.gradient = [&](std::vector<double>* g) {
    times_A(current, g);
    for (int i = 0; i < 3; ++i) (*g)[i] -= b[i];
  };
  f.hessian_times = times_A;
  std::vector<double> w(3, 0.0);
  int told = 0;
  const NewtonResult result =
      MinimizeByTrustRegionNewton(f, 1e-10, 100, &w, [&told](const NewtonIteration&) { ++told; });
  std::vector<double> aw;
  times_A(w, &aw);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(aw[i], b[i], 1e-8);
  EXPECT_EQ(told, result.iterations);
  EXPECT_LE(result.gradient_norm, 1e-10 * result.first_gradient_norm);
}

// The gradient is the derivative of the value, and the Hessian's product the
// derivative of the gradient, away from the kinks at margin 1.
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
  std::vector<double> g, hv;
  f.gradient(&g);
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
  f.gradient(&g_moved);
  for (int j = 0; j < n; ++j) {
    EXPECT_NEAR((g_moved[j] - g[j]) / h, hv[j], 1e-4) << "weight " << j;
  }
  EXPECT_EQ(objective.sums(), 2 * n + 5);  // each value, gradient and product is one sum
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
