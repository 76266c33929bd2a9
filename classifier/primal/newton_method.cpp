#include "classifier/primal/newton_method.h"

#include <cmath>
#include <cstddef>

namespace {

// Conjugate gradients stop once the residual is this share of the gradient,
// both measured in the preconditioner's inverse norm.
constexpr double kCgShare = 0.1;
// The preconditioner's share of the Hessian's diagonal, the rest the
// identity: the diagonal alone can scale a badly conditioned problem worse;
// a small share of it already evens out the scales of large costs.
constexpr double kDiagonalShare = 0.01;
// The search along a direction stops once the slope is this share of the
// slope at the start, or after so many steps.
constexpr double kSlopeShare = 1e-3;
constexpr int kMostSearchSteps = 30;

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (std::size_t j = 0; j < a.size(); ++j) sum += a[j] * b[j];
  return sum;
}

double Norm(const std::vector<double>& a) {
  return std::sqrt(Dot(a, a));
}

// a += scale * b
void AddScaled(double scale, const std::vector<double>& b, std::vector<double>* a) {
  for (std::size_t j = 0; j < a->size(); ++j) (*a)[j] += scale * b[j];
}

// out = a / m, element by element.
void Divide(const std::vector<double>& a, const std::vector<double>& m, std::vector<double>* out) {
  for (std::size_t j = 0; j < a.size(); ++j) (*out)[j] = a[j] / m[j];
}

// The preconditioner's diagonal: (1 - share) + share H_jj, or ones when the
// Hessian's diagonal is not known.
void Preconditioner(const std::vector<double>& hessian_diagonal, std::size_t n,
                    std::vector<double>* m) {
  m->assign(n, 1.0);
  if (hessian_diagonal.size() != n) return;
  for (std::size_t j = 0; j < n; ++j) {
    (*m)[j] = (1 - kDiagonalShare) + kDiagonalShare * hessian_diagonal[j];
  }
}

// Conjugate gradients for H s = -g, preconditioned by the diagonal matrix M
// whose diagonal is m. They are plain conjugate gradients on the problem in
// the variables u = M^(1/2) s, whose Hessian M^(-1/2) H M^(-1/2) is nearer
// the identity, written back in s: the residual r = -g - H s is followed by
// the scaled residual z = M^-1 r, the directions are conjugate in H, and u's
// residual has the squared length r.z, which the stop compares with g.M^-1 g.
// Returns the number of steps.
int ConjugateGradient(const NewtonFunction& function, const std::vector<double>& g,
                      const std::vector<double>& m, std::vector<double>* s) {
  const std::size_t n = g.size();
  s->assign(n, 0.0);
  std::vector<double> r(n), z(n), hd(n);
  for (std::size_t j = 0; j < n; ++j) r[j] = -g[j];
  Divide(r, m, &z);
  std::vector<double> d = z;
  double rz = Dot(r, z);
  const double tolerance = kCgShare * std::sqrt(rz);
  int steps = 0;
  // In exact arithmetic n steps reach the solution; the bound only guards
  // against rounding keeping the residual above the tolerance.
  while (std::sqrt(rz) > tolerance && steps < static_cast<int>(n)) {
    ++steps;
    function.hessian_times(d, &hd);
    const double dhd = Dot(d, hd);
    if (!(dhd > 0)) break;  // a strictly convex function never gets here
    const double alpha = rz / dhd;
    AddScaled(alpha, d, s);
    AddScaled(-alpha, hd, &r);
    Divide(r, m, &z);
    const double rz_next = Dot(r, z);
    const double beta = rz_next / rz;
    for (std::size_t j = 0; j < n; ++j) d[j] = z[j] + beta * d[j];
    rz = rz_next;
  }
  return steps;
}

// The t > 0 that minimises phi(t) = f(w + t s), given phi'(0) = slope_at_0 < 0,
// and *value = phi(t). phi is convex (for the squared hinge piecewise
// quadratic), so Newton's method in t, kept inside the bracket of the
// minimum that the slopes' signs give, finds it in a few steps.
double SearchAlong(const NewtonFunction& function, double slope_at_0, double* value) {
  double t = 1, low = 0, high = HUGE_VAL;
  for (int k = 0; k < kMostSearchSteps; ++k) {
    double slope = 0, curvature = 0;
    function.along_line(t, value, &slope, &curvature);
    if (std::fabs(slope) <= kSlopeShare * -slope_at_0) break;
    if (slope > 0) {
      high = t;
    } else {
      low = t;
    }
    double next = curvature > 0 ? t - slope / curvature : HUGE_VAL;
    if (!(next > low && next < high)) next = high < HUGE_VAL ? 0.5 * (low + high) : 2 * t;
    t = next;
  }
  return t;
}

}  // namespace

NewtonResult MinimizeByNewtonMethod(const NewtonFunction& function, double tolerance,
                                    int max_iterations, std::vector<double>* w,
                                    const std::function<void(const NewtonIteration&)>& on_iteration,
                                    double reference_norm) {
  const std::size_t n = w->size();
  NewtonResult result;
  double f = function.value_at(*w);
  function.accept_trial();
  std::vector<double> g(n), diagonal, m, s(n);
  function.gradient(&g, &diagonal);
  Preconditioner(diagonal, n, &m);
  double g_norm = Norm(g);
  result.first_gradient_norm = g_norm;
  int iteration = 0;
  const double stop_norm = tolerance * (reference_norm > 0 ? reference_norm : g_norm);
  while (g_norm > stop_norm && iteration < max_iterations) {
    ++iteration;
    NewtonIteration told;
    told.iteration = iteration;
    told.cg_steps = ConjugateGradient(function, g, m, &s);
    result.cg_steps += told.cg_steps;
    const double gs = Dot(g, s);
    double value = f;
    // Rounding has the last word: no descent along s, or none found.
    if (gs < 0) {
      function.set_direction(s);
      told.step = SearchAlong(function, gs, &value);
      told.step_taken = value < f;
    }
    const double decrease = f - value;
    if (told.step_taken) {
      AddScaled(told.step, s, w);
      function.move_along(told.step);
      f = value;
      function.gradient(&g, &diagonal);
      Preconditioner(diagonal, n, &m);
      g_norm = Norm(g);
    }
    told.objective = f;
    told.gradient_norm = g_norm;
    if (on_iteration) on_iteration(told);
    if (!told.step_taken || decrease <= 1e-12 * std::fabs(f)) break;
  }
  result.iterations = iteration;
  result.objective = f;
  result.gradient_norm = g_norm;
  return result;
}
