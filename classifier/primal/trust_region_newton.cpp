#include "classifier/primal/trust_region_newton.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Acceptance of a step and the radius update, by the ratio of the actual to
// the predicted decrease.
constexpr double kEta0 = 1e-4;  // a step is taken above this ratio
constexpr double kEta1 = 0.25;
constexpr double kEta2 = 0.75;
constexpr double kSigma1 = 0.25;
constexpr double kSigma2 = 0.5;
constexpr double kSigma3 = 4.0;
// Conjugate gradients stop once the residual is this share of the gradient.
constexpr double kCgShare = 0.1;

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

// Steihaug's conjugate gradients for min g.s + s.H s / 2 with |s| <= radius.
// *residual ends as -g - H s. Returns the number of steps.
int TruncatedConjugateGradient(const NewtonFunction& function, const std::vector<double>& g,
                               double radius, std::vector<double>* s,
                               std::vector<double>* residual) {
  const std::size_t n = g.size();
  s->assign(n, 0.0);
  std::vector<double>& r = *residual;
  for (std::size_t j = 0; j < n; ++j) r[j] = -g[j];
  std::vector<double> d = r;
  std::vector<double> hd(n);
  const double tolerance = kCgShare * Norm(g);
  double rr = Dot(r, r);
  int steps = 0;
  // In exact arithmetic n steps reach the solution; the bound only guards
  // against rounding keeping the residual above the tolerance.
  while (std::sqrt(rr) > tolerance && steps < static_cast<int>(n)) {
    ++steps;
    function.hessian_times(d, &hd);
    const double dhd = Dot(d, hd);
    if (!(dhd > 0)) break;  // a strictly convex function never gets here
    const double alpha = rr / dhd;
    AddScaled(alpha, d, s);
    if (Norm(*s) > radius) {
      // Back, then along d to the boundary: the positive root tau of
      // |s + tau d| = radius.
      AddScaled(-alpha, d, s);
      const double sd = Dot(*s, d);
      const double ss = Dot(*s, *s);
      const double dd = Dot(d, d);
      const double room = radius * radius - ss;
      const double root = std::sqrt(sd * sd + dd * room);
      const double tau = sd >= 0 ? room / (sd + root) : (root - sd) / dd;
      AddScaled(tau, d, s);
      AddScaled(-tau, hd, &r);
      break;
    }
    AddScaled(-alpha, hd, &r);
    const double rr_next = Dot(r, r);
    const double beta = rr_next / rr;
    for (std::size_t j = 0; j < n; ++j) d[j] = r[j] + beta * d[j];
    rr = rr_next;
  }
  return steps;
}

// The next radius from the step's outcome; alpha is the step length (as a
// share of s) that minimises the quadratic interpolating f along s.
double NextRadius(double radius, double ratio, double s_norm, double alpha) {
  if (ratio < kEta0) return std::min(std::max(alpha, kSigma1) * s_norm, kSigma2 * radius);
  if (ratio < kEta1) return std::max(kSigma1 * radius, std::min(alpha * s_norm, kSigma2 * radius));
  if (ratio < kEta2) return std::max(kSigma1 * radius, std::min(alpha * s_norm, kSigma3 * radius));
  return std::max(radius, std::min(alpha * s_norm, kSigma3 * radius));
}

}  // namespace

NewtonResult MinimizeByTrustRegionNewton(
    const NewtonFunction& function, double tolerance, int max_iterations, std::vector<double>* w,
    const std::function<void(const NewtonIteration&)>& on_iteration, double reference_norm) {
  const std::size_t n = w->size();
  NewtonResult result;
  double f = function.value_at(*w);
  function.accept_trial();
  std::vector<double> g(n);
  function.gradient(&g);
  double g_norm = Norm(g);
  result.first_gradient_norm = g_norm;
  double radius = g_norm;
  std::vector<double> s(n), r(n), trial(n);
  int iteration = 0;
  const double stop_norm = tolerance * (reference_norm > 0 ? reference_norm : g_norm);
  while (g_norm > stop_norm && iteration < max_iterations) {
    ++iteration;
    NewtonIteration told;
    told.iteration = iteration;
    told.cg_steps = TruncatedConjugateGradient(function, g, radius, &s, &r);
    result.cg_steps += told.cg_steps;

    for (std::size_t j = 0; j < n; ++j) trial[j] = (*w)[j] + s[j];
    const double gs = Dot(g, s);
    // q(s) = g.s + s.H s / 2, and H s = -g - r.
    const double predicted = -0.5 * (gs - Dot(s, r));
    const double f_trial = function.value_at(trial);
    const double actual = f - f_trial;
    const double s_norm = Norm(s);
    if (iteration == 1) radius = std::min(radius, s_norm);
    const double curvature = f_trial - f - gs;
    const double alpha = curvature <= 0 ? kSigma3 : std::max(kSigma1, -0.5 * gs / curvature);
    radius = NextRadius(radius, actual / predicted, s_norm, alpha);

    told.step_taken = actual > kEta0 * predicted;
    if (told.step_taken) {
      w->swap(trial);
      f = f_trial;
      function.accept_trial();
      function.gradient(&g);
      g_norm = Norm(g);
    }
    told.objective = f;
    told.gradient_norm = g_norm;
    told.radius = radius;
    if (on_iteration) on_iteration(told);
    // Rounding has the last word: neither the model nor the function
    // expects a decrease any more.
    if (predicted <= 0 && actual <= 0) break;
    if (std::fabs(actual) <= 1e-12 * std::fabs(f) && std::fabs(predicted) <= 1e-12 * std::fabs(f)) {
      break;
    }
  }
  result.iterations = iteration;
  result.objective = f;
  result.gradient_norm = g_norm;
  return result;
}
