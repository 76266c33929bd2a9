/*
 * Trains linear classifiers one class against the rest and packs their weights into a LIBLINEAR
 * model. TrainOneVsRest minimizes one squared hinge objective after another, each from a zero
 * weight vector, and adds its counts to the caller's summary. The finished vectors, one per
 * classifier, are then interleaved into a single malloc-ed array. For two classes the order of the
 * labels matters, since only the first one gets a classifier; LiblinearClassOrder settles that
 * order.
 */
#include "distributed/one_vs_rest_training.h"

#include <linear.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string>

#include "distributed/squared_hinge_objective.h"
#include "distributed/trust_region_newton.h"

namespace {

template <typename T>
T* MallocArray(std::size_t count) {
  // A count of 0 asks for one byte, because malloc(0) may return null, which the next line would
  // take for exhausted memory.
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
  // Zeroing leaves label and w null, so the catch below can release a model of which only some
  // arrays were allocated.
  std::memset(made, 0, sizeof *made);
  made->param.solver_type = L2R_L2LOSS_SVC;
  made->param.eps = settings.tolerance;
  made->param.C = settings.C;
  made->nr_class = static_cast<int>(classes.size());
  made->nr_feature = static_cast<int>(number_of_features);
  // A negative bias tells LIBLINEAR that there is no bias feature, so w needs exactly nr_feature
  // rows.
  made->bias = -1;
  try {
    made->label = MallocArray<int>(classes.size());
    made->w = MallocArray<double>(number_of_features * weights.size());
  } catch (...) {
    free_and_destroy_model(&made);
    throw;
  }
  // Two classes keep both labels here although weights then holds a single column.
  for (std::size_t k = 0; k < classes.size(); ++k) made->label[k] = classes[k];
  for (std::size_t j = 0; j < number_of_features; ++j) {
    for (std::size_t k = 0; k < weights.size(); ++k) {
      // With 3 classifiers, weight 2 of classifier 1 goes to w[2 * 3 + 1], that is w[7].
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
  // LIBLINEAR makes the same exception, so that +1 is the positive class: {-1, 1} becomes {1, -1},
  // while {1, -1} and {0, 1} stay as they are.
  if (order.size() == 2 && order[0] == -1 && order[1] == 1) std::swap(order[0], order[1]);
  return order;
}

model* TrainOneVsRest(const CompactRows& rows, const std::vector<std::int32_t>& classes,
                      const OneVsRestSettings& settings, const ProcessGroup& group,
                      std::ostream* progress, OneVsRestSummary* summary) {
  // With two classes the sign of one decision value is enough: for {5, 9} only class 5 is trained,
  // and three classes take three classifiers.
  const std::size_t classifiers = classes.size() == 2 ? 1 : classes.size();
  std::vector<std::vector<double>> weights;
  for (std::size_t k = 0; k < classifiers; ++k) {
    const std::string name = "class " + std::to_string(classes[k]) + " (" + std::to_string(k + 1) +
                             " of " + std::to_string(classifiers) + ")";
    SquaredHingeObjective objective(rows, classes[k], settings.C, group);
    std::vector<double> w(rows.number_of_features(), 0.0);
    const NewtonResult result = MinimizeByTrustRegionNewton(
        objective.Function(), settings.tolerance, settings.max_iterations, &w,
        [&](const NewtonIteration& step) {
          if (progress == nullptr) return;
          *progress << name << ": iteration " << step.iteration << ", objective "
                    << Formatted("%.9g", step.objective) << ", gradient norm "
                    << Formatted("%.3e", step.gradient_norm) << ", " << step.cg_steps << " CG steps"
                    << (step.step_taken ? "" : ", step rejected") << std::endl;
        });
    if (progress != nullptr) {
      *progress << name << ": " << result.iterations << " iterations, " << result.cg_steps
                << " CG steps, objective " << Formatted("%.9g", result.objective) << std::endl;
    }
    // The totals are added to what summary already holds and are not reset here, so the closing
    // progress line is right only if the caller passes a zeroed summary.
    summary->objective += result.objective;
    summary->iterations += result.iterations;
    summary->cg_steps += result.cg_steps;
    summary->sums += objective.sums();
    summary->bytes_sent += objective.bytes_sent();
    weights.push_back(std::move(w));
  }
  if (progress != nullptr) {
    *progress << "Trained " << classifiers << (classifiers == 1 ? " classifier" : " classifiers")
              << " in " << group.size << (group.size == 1 ? " process" : " processes")
              << ": objective " << Formatted("%.9g", summary->objective) << ", "
              << summary->iterations << " Newton iterations, " << summary->cg_steps << " CG steps, "
              << summary->sums << " sums across the processes, " << summary->bytes_sent
              << " bytes sent by process " << group.rank << " for them" << std::endl;
  }
  return LiblinearModel(classes, settings, rows.number_of_features(), weights);
}
