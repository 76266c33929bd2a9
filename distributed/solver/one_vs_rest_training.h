#pragma once
// The classifier classify trains, trained across processes: for each class in
// LIBLINEAR's order, one L2-regularised L2-loss support vector classifier of
// the class against the rest, without a bias term, minimised on the primal by
// the truncated Newton method. Two classes make one classifier, for the
// first class, as in LIBLINEAR.

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "classifier/weights/class_weights.h"

#include "classifier/primal/compact_rows.h"
#include "distributed/job/process_group.h"

struct model;

// LIBLINEAR's class order: the labels by first appearance in the list, but
// +1 before -1 when those two are the only ones.
std::vector<std::int32_t> LiblinearClassOrder(const std::vector<std::int32_t>& first_appearance);

struct OneVsRestSettings {
  double C = 0.01;
  // Each class's cost weight, as LIBLINEAR applies its class weights: a
  // class against the rest weighs the class only; of two classes, each.
  ClassWeights weights;
  // The Newton method stops at this share of the first gradient's norm.
  double tolerance = 0.0001;
  int max_iterations = 1000;
  // LIBLINEAR's bias term: below 0 none; otherwise the rows' last feature is
  // the bias feature, and the model gets one feature fewer and this bias.
  double bias = -1;
};

struct OneVsRestSummary {
  double objective = 0;  // summed over the classifiers
  int iterations = 0;
  int cg_steps = 0;
  int sums = 0;                  // sums the classifiers asked for
  int rounds = 0;                // sums across the processes, several classifiers' at once
  std::uint64_t bytes_sent = 0;  // payload this process sent for them
};

// Trains on the rows of every process of the group (each passes its own; the
// classes, settings and feature count are the same on all). progress, when
// given, gets a line per Newton iteration and per classifier. Returns a model
// as LIBLINEAR's train would make it for the solver L2R_L2LOSS_SVC (to be
// released with free_and_destroy_model), the same on every process.
model* TrainOneVsRest(const CompactRows& rows, const std::vector<std::int32_t>& classes,
                      const OneVsRestSettings& settings, const ProcessGroup& group,
                      std::ostream* progress, OneVsRestSummary* summary);
