#pragma once
// Minimisation of a convex function with a (generalised) Hessian by a
// truncated Newton method with a line search: each iteration solves the
// Newton system approximately by conjugate gradients, then finds the minimum
// of the function along the direction they give. Only function values,
// gradients, Hessian-vector products and values along a line are asked for,
// so the function may live spread over processes; the method itself does the
// same arithmetic on every process.
//
// The conjugate gradients work on the problem scaled by a diagonal
// preconditioner, a blend of the identity and the Hessian's diagonal (Hsia,
// Chiang and Lin, 2018): with large costs the Hessian's scales differ by
// orders of magnitude from feature to feature, and unscaled conjugate
// gradients then need ever more steps. The search along the direction
// replaces a trust region: the squared hinge's generalised Hessian does not
// see the rows that turn active along a step, so a region shrinks at each
// step they spoil and then keeps every later step short (at large costs,
// thousands of iterations that each barely move), while the search takes
// the best step along each direction whatever the last one was.

#include <functional>
#include <vector>

// What the method asks of the function.
struct NewtonFunction {
  // f at a trial point, which the function remembers.
  std::function<double(const std::vector<double>& w)> value_at;
  // Makes the last trial point the current one.
  std::function<void()> accept_trial;
  // The gradient at the current point and, computed along with it, the
  // Hessian's diagonal there; a function that does not know the diagonal
  // leaves *diagonal empty (no preconditioner).
  std::function<void(std::vector<double>* gradient, std::vector<double>* diagonal)> gradient;
  // The (generalised) Hessian at the current point times v.
  std::function<void(const std::vector<double>& v, std::vector<double>* product)> hessian_times;
  // The line w + t s through the current point w: fixes its direction s,
  std::function<void(const std::vector<double>& s)> set_direction;
  // gives f(w + t s) and its first and (generalised) second derivative in t,
  std::function<void(double t, double* value, double* slope, double* curvature)> along_line;
  // and makes w + t s the current point.
  std::function<void(double t)> move_along;
};

// One iteration, as told to a watcher.
struct NewtonIteration {
  int iteration = 0;
  double objective = 0;      // at the current point after the iteration
  double gradient_norm = 0;  // there
  int cg_steps = 0;          // conjugate gradient steps of this iteration
  bool step_taken = false;
  double step = 0;  // the share of the Newton direction taken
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
NewtonResult MinimizeByNewtonMethod(const NewtonFunction& function, double tolerance,
                                    int max_iterations, std::vector<double>* w,
                                    const std::function<void(const NewtonIteration&)>& on_iteration,
                                    double reference_norm = 0);
