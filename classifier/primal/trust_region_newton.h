#pragma once
// Minimisation of a twice-differentiable convex function by a trust-region
// Newton method: each iteration solves the Newton system approximately by
// conjugate gradients kept inside a trust region, and the region grows or
// shrinks with how well the quadratic model predicted the actual decrease
// (Lin, Weng and Keerthi, 2008). Only function values, gradients and
// Hessian-vector products are asked for, so the function may live spread
// over processes; the method itself does the same arithmetic on every process.

#include <functional>
#include <vector>

// What the method asks of the function.
struct NewtonFunction {
  // f at a trial point, which the function remembers.
  std::function<double(const std::vector<double>& w)> value_at;
  // Makes the last trial point the current one.
  std::function<void()> accept_trial;
  // The gradient at the current point.
  std::function<void(std::vector<double>* gradient)> gradient;
  // The (generalised) Hessian at the current point times v.
  std::function<void(const std::vector<double>& v, std::vector<double>* product)> hessian_times;
};

// One iteration, as told to a watcher.
struct NewtonIteration {
  int iteration = 0;
  double objective = 0;      // at the current point after the iteration
  double gradient_norm = 0;  // there
  int cg_steps = 0;          // conjugate gradient steps of this iteration
  bool step_taken = false;
  double radius = 0;  // trust region for the next iteration
};

struct NewtonResult {
  int iterations = 0;
  int cg_steps = 0;
  double objective = 0;
  double gradient_norm = 0;
  double first_gradient_norm = 0;
};

// Minimises from *w, which receives the solution: stops once the gradient's
// norm is at most tolerance times its norm at the start (or times
// reference_norm when that is above 0: a start near the solution, say, whose
// gradient is no measure of the problem), after max_iterations, or when no
// step makes progress any more.
NewtonResult MinimizeByTrustRegionNewton(
    const NewtonFunction& function, double tolerance, int max_iterations, std::vector<double>* w,
    const std::function<void(const NewtonIteration&)>& on_iteration, double reference_norm = 0);
