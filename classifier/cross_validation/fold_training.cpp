#include "classifier/cross_validation/fold_training.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "parallel/parallel_tasks.h"
#include "classifier/primal/lockstep_sums.h"
#include "classifier/primal/squared_hinge_objective.h"
#include "classifier/primal/newton_method.h"

namespace {

// As LIBLINEAR's solvers: a classifier stops after this many iterations.
constexpr int kMostIterations = 1000;

}  // namespace

FoldTraining::FoldTraining(const CompactRows& rows, const std::vector<int>& fold, int folds,
                           const ClassWeights& weights, double eps, int threads)
    : rows_(rows), threads_(std::max(threads, 1)), blocks_(rows.Blocks(kNonzerosInBlock)) {
  folds_.resize(static_cast<std::size_t>(folds));
  for (int f = 0; f < folds; ++f) {
    Fold& set = folds_[static_cast<std::size_t>(f)];
    set.held_out.assign(rows.size(), 0);
    std::map<std::int32_t, std::size_t> counts;  // of the training rows
    std::size_t tested = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (fold[i] == f) {
        set.held_out[i] = 1;
        ++tested;
      } else {
        ++counts[rows.label(i)];
      }
    }
    if (tested == 0) throw std::logic_error("every fold holds a row does not hold");
    const std::size_t trained = rows.size() - tested;
    for (const auto& entry : counts) set.classes.push_back(entry.first);
    // LIBLINEAR's primal tolerance: eps times the smaller side's share.
    const auto tolerance = [eps, trained](std::size_t positives) {
      const std::size_t smaller =
          std::max<std::size_t>(std::min(positives, trained - positives), 1);
      return eps * static_cast<double>(smaller) / static_cast<double>(trained);
    };
    // One class needs no classifier; two make one, of the first against
    // the second; more make one each, against the rest.
    if (set.classes.size() == 2) {
      const std::int32_t first = set.classes[0];
      set.chains.push_back(Chain{first,
                                 WeightOf(weights, first),
                                 WeightOf(weights, set.classes[1]),
                                 tolerance(counts[first]),
                                 {},
                                 0});
    } else if (set.classes.size() > 2) {
      for (std::int32_t label : set.classes) {
        set.chains.push_back(
            Chain{label, WeightOf(weights, label), 1.0, tolerance(counts[label]), {}, 0});
      }
    }
  }
}

std::vector<FoldResult> FoldTraining::Run(double C) {
  // Each fold's classifiers in groups that go over the rows together; the
  // groups are the tasks the threads share. More groups than folds keep every
  // thread busy to the end (five folds on two threads would leave one idle
  // for the last); a group reads the rows once a round for all its members.
  // Since a classifier's arithmetic is the same in any group, the grouping
  // changes no result.
  const std::size_t folds = folds_.size();
  const auto threads = static_cast<std::size_t>(threads_);
  std::size_t groups = 1;
  while ((folds * groups) % threads != 0 && folds * groups < 4 * threads) ++groups;
  struct Task {
    Fold* fold;
    std::size_t first, last;  // its classifiers
  };
  std::vector<Task> tasks;
  for (Fold& fold : folds_) {
    const std::size_t chains = fold.chains.size();
    const std::size_t parts = std::min(groups, std::max<std::size_t>(chains, 1));
    for (std::size_t g = 0; g < parts; ++g) {
      tasks.push_back(Task{&fold, chains * g / parts, chains * (g + 1) / parts});
    }
  }
  RunTasks(tasks.size(), threads_, [this, C, &tasks](std::size_t t, int) {
    Train(tasks[t].fold, tasks[t].first, tasks[t].last, C);
  });
  std::vector<FoldResult> results(folds);
  RunTasks(folds, threads_, [this, &results](std::size_t f, int) { results[f] = Test(folds_[f]); });
  return results;
}

void FoldTraining::Train(Fold* fold, std::size_t first, std::size_t last, double C) const {
  if (first == last) return;
  LockstepSums lockstep(static_cast<int>(last - first), blocks_, LockstepSums::NoSumAcross);
  lockstep.Run([this, fold, first, C](int member, const PassAndSum& pass) {
    Chain& chain = fold->chains[first + static_cast<std::size_t>(member)];
    SquaredHingeObjective objective(rows_, chain.positive, C, pass, chain.positive_weight,
                                    chain.negative_weight, &fold->held_out);
    const bool cold = chain.w.empty();
    if (cold) chain.w.assign(rows_.number_of_features(), 0.0);
    // From a warm start the tolerance still counts from the gradient at
    // w = 0, which grows in proportion to the cost.
    const NewtonResult result =
        MinimizeByNewtonMethod(objective.Function(), chain.tolerance, kMostIterations, &chain.w,
                               nullptr, cold ? 0.0 : chain.norm_per_cost * C);
    if (cold) chain.norm_per_cost = result.first_gradient_norm / C;
  });
}

FoldTraining::Solutions FoldTraining::solutions() const {
  Solutions all;
  for (const Fold& fold : folds_) {
    for (const Chain& chain : fold.chains) all.push_back(chain.w);
  }
  return all;
}

void FoldTraining::StartFrom(const Solutions& solutions) {
  std::size_t next = 0;
  for (Fold& fold : folds_) {
    for (Chain& chain : fold.chains) chain.w = solutions.at(next++);
  }
}

std::int32_t FoldTraining::Predict(const Fold& fold, std::size_t row) const {
  if (fold.chains.empty()) return fold.classes.front();
  if (fold.classes.size() == 2) {
    return rows_.Dot(row, fold.chains.front().w.data()) > 0 ? fold.classes[0] : fold.classes[1];
  }
  std::size_t best = 0;
  double best_value = 0;
  for (std::size_t c = 0; c < fold.chains.size(); ++c) {
    const double value = rows_.Dot(row, fold.chains[c].w.data());
    if (c == 0 || value > best_value) {
      best = c;
      best_value = value;
    }
  }
  return fold.classes[best];
}

FoldResult FoldTraining::Test(const Fold& fold) const {
  FoldResult result;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!fold.held_out[i]) continue;
    ++result.tested;
    if (Predict(fold, i) == rows_.label(i)) ++result.correct;
  }
  return result;
}
