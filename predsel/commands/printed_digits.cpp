#include "predsel/commands/printed_digits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "predsel/commands/f_distribution.h"
#include "predsel/output/text_table.h"

namespace predsel {

namespace {

constexpr double unit = std::numeric_limits<double>::epsilon() / 2;
constexpr double infinity = std::numeric_limits<double>::infinity();

}  // namespace

double unitInverseTrace(const double* m, int ld, const std::vector<int>& members) {
  const std::size_t n = members.size();
  std::vector<double> l(n * n, 0.0);
  const auto at = [&](int a, int b) {
    return m[static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(ld) * static_cast<std::size_t>(b - 1)];
  };
  std::vector<double> root(n);
  for (std::size_t a = 0; a < n; ++a) {
    root[a] = std::sqrt(at(members[a], members[a]));
    if (!(root[a] > 0)) return infinity;
  }
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = 0; b <= a; ++b) l[a * n + b] = at(members[a], members[b]) / root[a] / root[b];
  for (std::size_t j = 0; j < n; ++j) {
    double d = l[j * n + j];
    for (std::size_t c = 0; c < j; ++c) d -= l[j * n + c] * l[j * n + c];
    if (!(d > 0)) return infinity;
    l[j * n + j] = std::sqrt(d);
    for (std::size_t a = j + 1; a < n; ++a) {
      double e = l[a * n + j];
      for (std::size_t c = 0; c < j; ++c) e -= l[a * n + c] * l[j * n + c];
      l[a * n + j] = e / l[j * n + j];
    }
  }
  // The trace of the inverse: the sum of squares of L^-1.
  double trace = 0;
  std::vector<double> column(n);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t a = j; a < n; ++a) {
      double e = a == j ? 1.0 : 0.0;
      for (std::size_t c = j; c < a; ++c) e -= l[a * n + c] * column[c];
      column[a] = e / l[a * n + a];
      trace += column[a] * column[a];
    }
  return trace;
}

double lambdaError(int k, double traceE, double traceT) { return 2.0 * k * unit * (traceE + traceT); }

double fRatioError(int k1, double traceE, double traceT, double fRatio, double df1, double df2) {
  // Each residual's relative error; m = dE / dT from F = (1 - m) df2 / (df1 m).
  const double errorE = 2.0 * k1 * unit * traceE;
  const double errorT = 2.0 * k1 * unit * traceT;
  const double ratio = fRatio * df1 / df2;  // (1 - m) / m
  const double m = 1.0 / (1.0 + ratio);
  return (errorT + errorE * m) / (1.0 - m) + errorE;
}

double tailProbabilityError(double f, double df1, double df2, double fError) {
  const double p = fTailProbability(f, df1, df2);
  if (!(p > 0.0) || !std::isfinite(f) || !(f > 0.0)) return fError;
  // |d ln p / d ln f| by a difference over a small step.
  const double step = 1e-6;
  const double moved = fTailProbability(f * (1.0 + step), df1, df2);
  const double sensitivity = moved > 0.0 ? std::fabs(std::log(moved / p)) / step : infinity;
  return sensitivity * fError + 1e-14;
}

int digitsHeld(double relativeError) {
  if (!(relativeError > 0.0)) return 15;
  // The last digit printed, d significant, weighs at least 10^-d of the
  // value: the error stays within half of it.
  const double digits = std::floor(-std::log10(relativeError / 0.5));
  return digits < 1 ? 1 : digits > 15 ? 15 : static_cast<int>(digits);
}

std::string heldDigits(double value, double relativeError) {
  if (!std::isfinite(value) || value == 0.0) return shortest(value);
  // A value below the normal range has fewer digits of its own.
  const double representation = std::numeric_limits<double>::denorm_min() / std::fabs(value);
  return significantShort(value, digitsHeld(std::max(relativeError, representation)));
}

}  // namespace predsel
