/*
 * Trains one linear classifier per class in batches of up to sixteen and packs the weights into a
 * LIBLINEAR model. Within a batch each class runs its own Newton minimisation, while LockstepSums
 * gathers the sums they ask for and passes them to SumAcrossProcesses. Results, progress text and
 * weights go into slots indexed by class, and the figures are added up and the text printed once
 * the batch is done. Since the sums involve the whole group, every process must call
 * TrainOneVsRest with the same classes and settings.
 */
#include "distributed/solver/one_vs_rest_training.h"

#include <linear.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <algorithm>
#include <new>
#include <ostream>
#include <string>

#include "classifier/primal/lockstep_sums.h"
#include "distributed/sums/rank_order_sum.h"
#include "classifier/primal/squared_hinge_objective.h"
#include "classifier/primal/newton_method.h"

namespace {

// Classes trained together, each on a thread of its own (one running at a
// time), their sums across the processes in one call a round.
constexpr std::size_t kClassesInLockstep = 16;

template <typename T>
T* MallocArray(std::size_t count) {
  // The comparison adds one byte for a count of zero, because malloc(0) may return null and would
  // be taken for a lack of memory.
  void* memory = std::malloc(count * sizeof(T) + (count == 0));
  if (memory == nullptr) throw std::bad_alloc();
  return static_cast<T*>(memory);
}

// A model laid out as LIBLINEAR lays out its own: weight j of classifier k at
// w[j * nr_w + k], nr_w classifiers. Allocated with malloc, as
// free_and_destroy_model releases it.
model* LiblinearModel(const std::vector<std::int32_t>& classes, const OneVsRestSettings& settings,
                      std::size_t number_of_features,
                      const std::vector<std::vector<double>>& weights) {
  model* made = MallocArray<model>(1);
  // Zeroed pointers let free_and_destroy_model release a half-built model if one of the
  // allocations below throws.
  std::memset(made, 0, sizeof *made);
  made->param.solver_type = L2R_L2LOSS_SVC;
  made->param.eps = settings.tolerance;
  made->param.C = settings.C;
  made->nr_class = static_cast<int>(classes.size());
  // The bias column is not counted here but keeps its weights in w: 101 columns with a bias of 1
  // give nr_feature 100 and 101 weights per classifier.
  made->nr_feature = static_cast<int>(number_of_features) - (settings.bias >= 0 ? 1 : 0);
  made->bias = settings.bias;
  try {
    made->label = MallocArray<int>(classes.size());
    made->w = MallocArray<double>(number_of_features * weights.size());
  } catch (...) {
    free_and_destroy_model(&made);
    throw;
  }
  for (std::size_t k = 0; k < classes.size(); ++k) made->label[k] = classes[k];
  for (std::size_t j = 0; j < number_of_features; ++j) {
    for (std::size_t k = 0; k < weights.size(); ++k) {
      // With 3 classifiers, feature 2 of classifier 1 lands at 2 * 3 + 1 = 7.
      made->w[j * weights.size() + k] = weights[k][j];
    }
  }
  return made;
}

std::string Formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::vector<std::int32_t> LiblinearClassOrder(const std::vector<std::int32_t>& first_appearance) {
  std::vector<std::int32_t> order = first_appearance;
  // Labels seen as -1, 1 become 1, -1, so the single classifier treats 1 as its positive class; 1,
  // 2 or -1, 1, 3 stay as they are.
  if (order.size() == 2 && order[0] == -1 && order[1] == 1) std::swap(order[0], order[1]);
  return order;
}

model* TrainOneVsRest(const CompactRows& rows, const std::vector<std::int32_t>& classes,
                      const OneVsRestSettings& settings, const ProcessGroup& group,
                      std::ostream* progress, OneVsRestSummary* summary) {
  const std::size_t classifiers = classes.size() == 2 ? 1 : classes.size();
  std::vector<std::vector<double>> weights(classifiers);
  const std::vector<std::size_t> blocks = rows.Blocks(kNonzerosInBlock);
  for (std::size_t first = 0; first < classifiers; first += kClassesInLockstep) {
    // Twenty classes make a batch of 16 and one of 4.
    const std::size_t count = std::min(kClassesInLockstep, classifiers - first);
    std::vector<NewtonResult> results(count);
    std::vector<std::ostringstream> lines(count);  // each class's progress, told in class order
    std::vector<int> sums(count, 0);
    LockstepSums lockstep(static_cast<int>(count), blocks,
                          [&group](std::vector<double>* all, std::vector<double>* parts) {
                            return SumAcrossProcesses(all, group, parts);
                          });
    lockstep.Run([&](int member, const PassAndSum& sum) {
      const std::size_t k = first + static_cast<std::size_t>(member);
      const std::string name = "class " + std::to_string(classes[k]) + " (" +
                               std::to_string(k + 1) + " of " + std::to_string(classifiers) + ")";
      // Progress goes to a buffer per class because the classes take turns, which would interleave
      // their lines on a shared stream.
      std::ostringstream& told = lines[member];
      // With two classes the rest is exactly the second class, so its own weight applies; with
      // more, the rest mixes several classes and counts with weight 1.
      const double others_weight = classifiers == 1 ? WeightOf(settings.weights, classes[1]) : 1.0;
      SquaredHingeObjective objective(rows, classes[k], settings.C, sum,
                                      WeightOf(settings.weights, classes[k]), others_weight);
      std::vector<double> w(rows.number_of_features(), 0.0);
      results[member] = MinimizeByNewtonMethod(
          objective.Function(), settings.tolerance, settings.max_iterations, &w,
          [&](const NewtonIteration& step) {
            told << name << ": iteration " << step.iteration << ", objective "
                 << Formatted("%.9g", step.objective) << ", gradient norm "
                 << Formatted("%.3e", step.gradient_norm) << ", " << step.cg_steps << " CG steps"
                 << (step.step_taken ? "" : ", step rejected") << "\n";
          });
      told << name << ": " << results[member].iterations << " iterations, "
           << results[member].cg_steps << " CG steps, objective "
           << Formatted("%.9g", results[member].objective) << "\n";
      // Read here because the objective is gone once this callback returns.
      sums[member] = objective.sums();
      weights[k] = std::move(w);
    });
    for (std::size_t member = 0; member < count; ++member) {
      if (progress != nullptr) *progress << lines[member].str() << std::flush;
      // Totals are added to what the caller passes in, so a fresh summary is needed for figures of
      // this run alone.
      summary->objective += results[member].objective;
      summary->iterations += results[member].iterations;
      summary->cg_steps += results[member].cg_steps;
      summary->sums += sums[member];
    }
    summary->rounds += lockstep.rounds();
    summary->bytes_sent += lockstep.bytes_sent();
  }
  if (progress != nullptr) {
    *progress << "Trained " << classifiers << (classifiers == 1 ? " classifier" : " classifiers")
              << " in " << group.size << (group.size == 1 ? " process" : " processes")
              << ": objective " << Formatted("%.9g", summary->objective) << ", "
              << summary->iterations << " Newton iterations, " << summary->cg_steps << " CG steps, "
              << summary->sums << " sums in " << summary->rounds << " rounds across the processes, "
              << summary->bytes_sent << " bytes sent by process " << group.rank << " for them"
              << std::endl;
  }
  return LiblinearModel(classes, settings, rows.number_of_features(), weights);
}
