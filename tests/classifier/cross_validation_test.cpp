// Cross-validation: the folds of a list, the walk over the grid of costs, and
// the folds' training against LIBLINEAR's own train and predict.

#include <gtest/gtest.h>
#include <linear.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "classifier/weights/class_weights.h"
#include "classifier/cross_validation/cost_grid.h"
#include "classifier/cross_validation/cost_search.h"
#include "classifier/cross_validation/fold_training.h"
#include "classifier/primal/compact_rows.h"
#include "labels/splitting/stratified_folds.h"

namespace {

// Pictures named p<k>.bmp with the given class sizes, labels 0, 1, ...
void MakeList(const std::vector<int>& class_sizes, std::vector<std::string>* names,
              std::vector<std::int32_t>* labels) {
  // Names are numbered by the length of the list so far, so they stay unique across classes. Sizes
  // {7, 3, 1} give p0 to p6 label 0, p7 to p9 label 1 and p10 label 2.
  for (std::size_t c = 0; c < class_sizes.size(); ++c) {
    for (int k = 0; k < class_sizes[c]; ++k) {
      names->push_back("img/p" + std::to_string(names->size()) + ".bmp");
      labels->push_back(static_cast<std::int32_t>(c));
    }
  }
}

TEST(StratifiedFolds, SpreadEachClassAndTheFoldsEvenlyWhateverTheOrder) {
  struct Case {
    std::vector<int> class_sizes;
    int folds;
  };
  // The cases include fewer pictures than folds and classes smaller than the number of folds. In
  // the last one, 38 pictures in 4 folds must give 9 or 10 each. Dealing every class from fold 0
  // would keep each class even but put 9 + 5 = 14 pictures in that fold, so the classes cannot be
  // dealt independently.
  const Case cases[] = {{{10, 10, 10}, 5}, {{7, 3, 1}, 5}, {{401, 399, 17, 1}, 10},
                        {{2}, 2},          {{5, 5}, 100},  {{33, 1, 1, 1, 1, 1}, 4}};
  for (const Case& c : cases) {
    std::vector<std::string> names;
    std::vector<std::int32_t> labels;
    MakeList(c.class_sizes, &names, &labels);
    SCOPED_TRACE(std::to_string(names.size()) + " pictures in " + std::to_string(c.folds) +
                 " folds");
    const std::vector<int> fold = StratifiedFolds(names, labels, c.folds);
    std::map<std::int32_t, std::vector<int>> per_class;
    std::vector<int> per_fold(static_cast<std::size_t>(c.folds), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
      ASSERT_GE(fold[i], 0);
      ASSERT_LT(fold[i], c.folds);
      // Gives a class its row of zeros when it is first met and changes nothing later. Folds
      // without a picture of the class thus count as 0 in the minimum below.
      per_class[labels[i]].resize(static_cast<std::size_t>(c.folds));
      ++per_class[labels[i]][static_cast<std::size_t>(fold[i])];
      ++per_fold[static_cast<std::size_t>(fold[i])];
    }
    for (const auto& [label, counts] : per_class) {
      const auto [low, high] = std::minmax_element(counts.begin(), counts.end());
      EXPECT_LE(*high - *low, 1) << "class " << label;
    }
    const auto [low, high] = std::minmax_element(per_fold.begin(), per_fold.end());
    EXPECT_LE(*high - *low, 1);

    // The same names in another order keep their folds.
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Reversing and then rotating by a third moves the names without any random draw. With 11
    // names the order becomes 7, 6, ..., 0, 10, 9, 8.
    std::reverse(order.begin(), order.end());
    std::rotate(order.begin(), order.begin() + static_cast<long>(order.size() / 3), order.end());
    std::vector<std::string> shuffled_names;
    std::vector<std::int32_t> shuffled_labels;
    for (std::size_t i : order) {
      shuffled_names.push_back(names[i]);
      shuffled_labels.push_back(labels[i]);
    }
    const std::vector<int> shuffled_fold =
        StratifiedFolds(shuffled_names, shuffled_labels, c.folds);
    for (std::size_t k = 0; k < order.size(); ++k) {
      // Place k of the shuffled list holds the picture from place order[k] of the first one, so
      // the folds are compared picture by picture.
      EXPECT_EQ(shuffled_fold[k], fold[order[k]]) << shuffled_names[k];
    }
  }
}

TEST(StratifiedFolds, DependOnTheNamesNotOnTheirPlaceInTheList) {
  // The same names with other pictures around them: the hash, not the
  // position, decides, so the folds are not simply dealt in list order.
  std::vector<std::string> names;
  std::vector<std::int32_t> labels;
  MakeList({40}, &names, &labels);
  const std::vector<int> fold = StratifiedFolds(names, labels, 4);
  bool dealt_in_list_order = true;
  // Stays true only if every picture i sits in fold i % 4, the pattern of dealing by position.
  for (std::size_t i = 0; i < fold.size(); ++i) dealt_in_list_order &= fold[i] == int(i % 4);
  EXPECT_FALSE(dealt_in_list_order);
}

TEST(BalancingWeights, GiveEachClassTheShareOfAnEvenList) {
  // Label 3 occurs five times, 7 twice and -1 once. Each class then weighs 8 / 3 in total, for
  // example 5 * 8 / 15 for label 3. The labels come out in ascending order, whatever their order
  // in the list.
  const ClassWeights weights = BalancingWeights({3, 3, 3, -1, 3, 7, 7, 3});
  EXPECT_EQ(weights.labels, (std::vector<std::int32_t>{-1, 3, 7}));
  // 8 pictures, 3 classes: 8 / (3 * count).
  EXPECT_DOUBLE_EQ(WeightOf(weights, -1), 8.0 / 3.0);
  EXPECT_DOUBLE_EQ(WeightOf(weights, 3), 8.0 / 15.0);
  EXPECT_DOUBLE_EQ(WeightOf(weights, 7), 8.0 / 6.0);
  // A label that the list does not hold weighs 1, which leaves its cost unchanged. In the even
  // list below, 4 / (2 * 2) gives 1 as well.
  EXPECT_DOUBLE_EQ(WeightOf(weights, 5), 1.0);
  EXPECT_DOUBLE_EQ(WeightOf(BalancingWeights({4, 4, 9, 9}), 9), 1.0);
}

TEST(CostGrid, FirstCostLiesAtOrBelowOneOverRowsTimesLargestNorm) {
  struct Case {
    std::size_t rows;
    double norm;
    int first;
  };
  // Never below 2^-33 nor above 2^10: within the costs a training is given.
  const Case cases[] = {{1, 1, 0},
                        {8, 1, -3},
                        {3, 1, -2},
                        {4, 0.25, 0},
                        {1000, 952, -20},
                        {10000, 952, -24},
                        {1, 1e-9, 10},
                        {0, 0, 10},
                        {1000000, 4e3, -32},
                        {1000000, 1e4, -33},
                        {1000000000, 1e6, -33}};
  for (const Case& c : cases) {
    EXPECT_EQ(FirstLog2Cost(c.rows, c.norm), c.first) << c.rows << " rows, norm " << c.norm;
  }
}

// The walk over a made-up curve of mean precisions from first on: the costs
// it tries and the one it chooses.
struct Walk {
  // Exponents of two in the order they were tried, which the tests compare as well as the values.
  std::vector<int> tried;
  int chosen;
};

Walk WalkOver(int first, const std::function<double(int)>& mean_at) {
  CostGrid grid(first);
  Walk walk;
  // The grid is driven one cost at a time: ask for the next exponent, then record its result
  // before asking again, because the recorded means decide where the walk goes.
  while (!grid.Done()) {
    const int log2_cost = grid.NextLog2Cost();
    walk.tried.push_back(log2_cost);
    const double mean = mean_at(log2_cost);
    // Two equal folds make the mean exactly the curve's value and the spread zero.
    grid.Record(PointAt(log2_cost, Summarise({mean, mean})));
  }
  walk.chosen = grid.Best().log2_cost;
  return walk;
}

// A curve given at the costs it is tried at.
std::function<double(int)> Curve(std::map<int, double> means) {
  // The map is captured by value, so the curve outlives the argument. at() throws for an exponent
  // without a value, so a walk that strays to an unlisted cost fails instead of reading a zero.
  return [means](int k) { return means.at(k); };
}

TEST(CostGrid, WalksUpUntilThePeakIsClearlyPassedAndChoosesTheBestMean) {
  struct Case {
    const char* curve;
    int first;
    std::function<double(int)> mean_at;
    std::vector<int> tried;
    int chosen;
  };
  // In the first case the walk climbs by two powers to -9, goes back for -10, and stops once -9,
  // -8 and -7 all lie below the 0.8385 found there. In the tie, -13 had been stepped over next to
  // the best cost -12, so it is tried last. From 3 upwards the final step is shortened to end at
  // 10, the highest cost. Starts of 40 and -50 are moved to 10 and -33.
  const Case cases[] = {
      {"steep, then flat: back to the power of two stepped over, then three lower",
       -21,
       Curve({{-21, 0.54},
              {-19, 0.58},
              {-17, 0.65},
              {-15, 0.74},
              {-13, 0.80},
              {-12, 0.81},
              {-11, 0.83},
              {-10, 0.8385},
              {-9, 0.8355},
              {-8, 0.838},
              {-7, 0.836}}),
       {-21, -19, -17, -15, -13, -11, -9, -10, -8, -7},
       -10},
      {"a tie: the smaller cost",
       -14,
       [](int k) { return k == -12 || k == -11 ? 0.9 : 0.8; },
       {-14, -12, -10, -11, -9, -8, -13},
       -12},
      {"one lower on the way up does not stop it",
       -6,
       Curve({{-6, 0.6},
              {-5, 0.61},
              {-4, 0.5},
              {-3, 0.65},
              {-2, 0.7},
              {-1, 0.69},
              {0, 0.68},
              {1, 0.67}}),
       {-6, -4, -5, -3, -2, -1, 0, 1},
       -2},
      {"falling from the start", 0, [](int k) { return 0.9 - 0.01 * k; }, {0, 2, 1, 3}, 0},
      {"a plateau after the rise",
       -8,
       [](int k) { return k < -5 ? 0.5 : 0.8; },
       {-8, -6, -7, -5, -4, -3, -2, -1, 0, 1, 2, 3},
       -5},
      {"steep to the last cost", 3, [](int k) { return 0.1 * k; }, {3, 5, 7, 9, 10}, 10},
      {"a first cost beyond the last one", 40, [](int) { return 0.5; }, {10}, 10},
      {"a first cost below the first one, falling",
       -50,
       [](int k) { return 0.5 - 0.01 * k; },
       {-33, -31, -32, -30},
       -33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curve);
    const Walk walk = WalkOver(c.first, c.mean_at);
    EXPECT_EQ(walk.tried, c.tried);
    EXPECT_EQ(walk.chosen, c.chosen);
  }
}

TEST(CostGrid, SummariseGivesTheMeanAndTheFoldsSampleSpread) {
  // The deviations are -0.2, 0 and 0.2. Their squares add up to 0.08, which divided by 3 - 1 gives
  // 0.04, and the root is 0.2. The cost is 2^-3 = 0.125.
  const GridPoint point = PointAt(-3, Summarise({0.5, 0.7, 0.9}));
  EXPECT_DOUBLE_EQ(point.cost, 0.125);
  EXPECT_DOUBLE_EQ(point.precision.mean, 0.7);
  EXPECT_NEAR(point.precision.spread, 0.2, 1e-12);
  // A single fold would make the divisor zero, so its spread is defined as 0.
  EXPECT_EQ(Summarise({0.25}).spread, 0);
}

// Rows of overlapping classes: class c centred on its own few features, with
// noise from a fixed generator, so that the folds' precisions lie well
// between chance and 1. Held both compactly and as LIBLINEAR's rows.
class NoisyRows {
 public:
  NoisyRows(const std::vector<int>& class_sizes, int features = 12)
      : n_(features), compact_(static_cast<std::size_t>(features)) {
    std::vector<std::int32_t> labels;
    MakeList(class_sizes, &names_, &labels);
    // A xorshift generator with a fixed, non-zero start: zero would stay zero for ever. Every
    // NoisyRows of the same sizes and features therefore holds the same rows.
    std::uint64_t state = 88172645463325252ull;
    auto noise = [&state] {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      // The low ten bits over 1024 give values from 0 to 1023 / 1024 that a float holds exactly.
      return static_cast<float>(state % 1024) / 1024.0f;
    };
    nodes_.resize(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      std::vector<float> dense(static_cast<std::size_t>(features), 0.0f);
      for (int j = 0; j < features; ++j) {
        // With 12 features and four classes, class 1 is at home on features 1, 5 and 9.
        const bool home = j % static_cast<int>(class_sizes.size()) == labels[i];
        const float value = (home ? 0.3125f : 0.0f) + noise();
        // Values up to 0.375 become zero, which makes the rows sparse. A home feature survives
        // when its noise exceeds 64 / 1024, about 94 times in 100; another needs more than 384 /
        // 1024, about 62 in 100. The classes overlap but can still be told apart.
        if (value > 0.375f) dense[static_cast<std::size_t>(j)] = value;
      }
      for (int j = 0; j < features; ++j) {
        if (dense[static_cast<std::size_t>(j)] != 0.0f) {
          nodes_[i].push_back(feature_node{j + 1, dense[static_cast<std::size_t>(j)]});
        }
      }
      // LIBLINEAR reads a row up to the index -1, so each row needs this node after its last
      // feature.
      nodes_[i].push_back(feature_node{-1, 0});
      // Both forms are made from the same dense vector, so a difference in results cannot come
      // from the data.
      compact_.Add(dense, labels[i]);
      y_.push_back(labels[i]);
    }
    // Done after all rows are complete, because a push_back can move a row's nodes and leave an
    // earlier pointer dangling.
    for (auto& row : nodes_) x_.push_back(row.data());
  }

  // The record owns nothing. Its pointers lead into this object's vectors, so it may be used only
  // while the object lives.
  problem Record() {
    problem record{};
    record.l = static_cast<int>(y_.size());
    record.n = n_;
    record.y = y_.data();
    record.x = x_.data();
    record.bias = -1;
    return record;
  }
  const CompactRows& compact() const { return compact_; }
  const std::vector<std::string>& names() const { return names_; }
  std::vector<std::int32_t> labels() const { return {y_.begin(), y_.end()}; }

 private:
  int n_;
  CompactRows compact_;
  std::vector<std::string> names_;
  std::vector<std::vector<feature_node>> nodes_;
  // Points into nodes_, which is why helpers take a NoisyRows by reference instead of copying it.
  std::vector<feature_node*> x_;
  std::vector<double> y_;
};

// Keeps the solver's progress lines out of the test output.
void PrintNothing(const char*) {}

// What LIBLINEAR's own train and predict give for one fold: its training
// rows, the primal solver, the costs weighted.
std::size_t LiblinearCorrect(problem rows, const std::vector<int>& fold, int f,
                             const ClassWeights& weights, double C, double eps) {
  std::vector<feature_node*> x;
  std::vector<double> y;
  for (std::size_t i = 0; i < fold.size(); ++i) {
    // Fold f is left out of the training rows and is the only one counted at the end. Just the row
    // pointers are copied, so the nodes stay shared with the caller.
    if (fold[i] == f) continue;
    x.push_back(rows.x[i]);
    y.push_back(rows.y[i]);
  }
  problem train_rows{};
  train_rows.l = static_cast<int>(x.size());
  train_rows.n = rows.n;
  train_rows.x = x.data();
  train_rows.y = y.data();
  train_rows.bias = -1;
  // LIBLINEAR takes plain mutable pointers, so the weights are copied into vectors that live until
  // training has ended. Empty weights give nr_weight 0, and every class then has cost C.
  std::vector<int> weight_labels(weights.labels.begin(), weights.labels.end());
  std::vector<double> weight_values = weights.weights;
  parameter param{};
  param.solver_type = L2R_L2LOSS_SVC;
  param.eps = eps;
  param.C = C;
  param.nr_weight = static_cast<int>(weight_labels.size());
  param.weight_label = weight_labels.data();
  param.weight = weight_values.data();
  // The print function is global to LIBLINEAR. It is replaced just for this training, and nullptr
  // brings the default back.
  set_print_string_function(PrintNothing);
  model* trained = train(&train_rows, &param);
  set_print_string_function(nullptr);
  std::size_t correct = 0;
  for (std::size_t i = 0; i < fold.size(); ++i) {
    // Both sides are class labels stored as double, whole numbers that compare exactly.
    if (fold[i] == f && predict(trained, rows.x[i]) == rows.y[i]) ++correct;
  }
  free_and_destroy_model(&trained);
  return correct;
}

TEST(FoldTraining, EachFoldPredictsAsLiblinearTrainedOnItsRows) {
  struct Case {
    const char* list;
    std::vector<int> class_sizes;
    int folds;
    bool balance;
  };
  // In the last case, the fold that tests the lone picture trains on just two classes and cannot
  // predict the third, and both sides must count that alike.
  const Case cases[] = {
      {"four classes", {30, 30, 30, 30}, 4, false},
      {"two classes: one classifier", {40, 25}, 3, false},
      {"an unbalanced list, weighted", {60, 60, 60, 8}, 5, true},
      {"a class of one picture, missing from one fold's training", {25, 25, 1}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    NoisyRows rows(c.class_sizes);
    const std::vector<std::int32_t> labels = rows.labels();
    const std::vector<int> fold = StratifiedFolds(rows.names(), labels, c.folds);
    const ClassWeights weights = c.balance ? BalancingWeights(labels) : ClassWeights();
    constexpr double kEps = 0.0001;
    FoldTraining training(rows.compact(), fold, c.folds, weights, kEps, 2);
    // A cold start, then a warm one from the first cost's solutions.
    for (double C : {0.5, 4.0}) {
      // The same object runs both costs in turn, so the second result also shows that starting
      // from earlier solutions does not change the predictions.
      const std::vector<FoldResult> results = training.Run(C);
      ASSERT_EQ(results.size(), static_cast<std::size_t>(c.folds));
      std::size_t tested = 0;
      for (int f = 0; f < c.folds; ++f) {
        SCOPED_TRACE("fold " + std::to_string(f) + ", C = " + std::to_string(C));
        EXPECT_EQ(results[f].correct, LiblinearCorrect(rows.Record(), fold, f, weights, C, kEps));
        tested += results[f].tested;
      }
      // Together the folds test each picture once, so their counts must add up to the whole list.
      EXPECT_EQ(tested, labels.size());
    }
  }
}

TEST(FoldTraining, BalancedWeightsChangeWhatAnUnbalancedListPredicts) {
  NoisyRows rows({60, 60, 60, 8});
  const std::vector<std::int32_t> labels = rows.labels();
  const std::vector<int> fold = StratifiedFolds(rows.names(), labels, 4);
  // The fixture is only useful to the test above if weighting shows there.
  std::size_t differences = 0;
  for (double C : {0.5, 4.0}) {
    for (int f = 0; f < 4; ++f) {
      // Each comparison adds 0 or 1, over two costs and four folds. The balanced weights are 188 /
      // (4 * 60), about 0.78, for the large classes and 188 / (4 * 8) = 5.875 for the small one.
      differences += LiblinearCorrect(rows.Record(), fold, f, {}, C, 0.0001) !=
                     LiblinearCorrect(rows.Record(), fold, f, BalancingWeights(labels), C, 0.0001);
    }
  }
  EXPECT_GT(differences, 0u);
}

// The whole search's output for the rows, with the given threads.
std::string SearchOutput(NoisyRows& rows, int threads, bool balance) {
  CrossValidationSettings settings;
  settings.folds = 5;
  settings.search_cost = true;
  settings.threads = threads;
  if (balance) settings.weights = BalancingWeights(rows.labels());
  std::ostringstream out;
  // Notes go to a stream of their own and are not returned, so the comparison between thread
  // counts covers just the results.
  std::ostringstream notes;
  CrossValidate(rows.compact(), rows.names(), settings, out, notes);
  return out.str();
}

TEST(CostSearch, PrintsTheSameTableAndChoiceForAnyThreads) {
  for (bool balance : {false, true}) {
    SCOPED_TRACE(balance ? "balanced" : "plain");
    NoisyRows rows({50, 45, 40, 12}, 16);
    const std::string one = SearchOutput(rows, 1, balance);
    // Makes sure that a choice was printed at all, since equal outputs without one would prove
    // nothing.
    EXPECT_NE(one.find("Chosen: C = "), std::string::npos) << one;
    EXPECT_EQ(SearchOutput(rows, 2, balance), one);
    // Eight threads are more than the five folds.
    EXPECT_EQ(SearchOutput(rows, 8, balance), one);
  }
}

TEST(CostSearch, FoldsAtOneCostPrintEachFoldAndTheMean) {
  NoisyRows rows({20, 20, 20});
  CrossValidationSettings settings;
  settings.folds = 3;
  settings.cost = 0.25;
  std::ostringstream out;
  std::ostringstream notes;
  // The returned cost must be the one given, as no search was asked for.
  EXPECT_EQ(CrossValidate(rows.compact(), rows.names(), settings, out, notes), 0.25);
  const std::string text = out.str();
  // rfind with position 0 can match only at the start, so this tests a prefix. A cost of 0.25 also
  // prints without rounding.
  EXPECT_EQ(text.rfind("Cross-validation in 3 folds at C = 0.25:\n  fold 1: precision ", 0), 0u)
      << text;
  // 60 pictures in 3 folds leave exactly 20 to test in each, because fold sizes differ by at most
  // one.
  EXPECT_NE(text.find("of 20 images)\n  fold 2:"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  mean precision "), std::string::npos) << text;
  EXPECT_EQ(notes.str(), "");
}

}  // namespace
