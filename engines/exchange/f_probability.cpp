#include "engines/exchange/f_probability.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace engines::exchange {

namespace {

// Constants held as the 32-bit float nearest to the decimal, widened.
constexpr double widen(float x) { return static_cast<double>(x); }

constexpr double extremeTail = 1e-12;

// (1 - x^2 + 2 x ln x) / (1 - x)^2, taken as 0 near x = 1 where it is 0/0.
double g(double x) {
  if (x < widen(0.99999f) || x > widen(1.00001f)) {
    const long double lx = x;
    return static_cast<double>((1.0L - lx * lx + 2.0L * lx * std::log(lx)) / ((1.0L - lx) * (1.0L - lx)));
  }
  return 0.0;
}

}  // namespace

double normalUpperTail(double z) {
  const double p0 = widen(0.2316419f);
  const double b1 = widen(0.319381530f);
  const double b2 = widen(-0.356563782f);
  const double b3 = widen(1.781477937f);
  const double b4 = widen(-1.821255978f);
  const double b5 = widen(1.330274429f);
  const double oneOverRootTwoPi = widen(0.3989423f);

  const double x = std::fabs(z);
  const double t = static_cast<double>(1.0L / (1.0L + static_cast<long double>(p0) * x));
  const double phi = static_cast<double>(oneOverRootTwoPi * std::exp(-static_cast<long double>(x) * x / 2.0L));
  const long double lt = t;
  const double q = static_cast<double>(((((b5 * lt + b4) * lt + b3) * lt + b2) * lt + b1) * lt * phi);
  return z >= 0 ? q : static_cast<double>(1.0L - q);
}

float fRatioTailProbability(double f, double df1, double df2) {
  if (std::isnan(f)) return std::numeric_limits<float>::quiet_NaN();
  if (std::isinf(f) && f > 0) return 0.0f;
  if (f == 0) return 1.0f;

  const auto i1 = static_cast<std::int16_t>(df1 + widen(0.1f));
  const auto i2 = static_cast<std::int16_t>(df2 + widen(0.1f));

  if (i1 != 1 && i2 != 1) {
    // Normal approximation for the F distribution.
    const long double third = 1.0 / 3.0;
    const long double sixth = 1.0 / 6.0;
    const double s = (df2 - 1) / 2;
    const double fh = (df1 - 1) / 2;
    const double bigN = static_cast<double>((static_cast<long double>(df1) + df2) / 2 - 1);
    const double p = static_cast<double>(df2 / (static_cast<long double>(df2) + static_cast<long double>(df1) * f));
    const double q = 1 - p;
    // Far out in either tail the terms of z cancel to nothing but rounding
    // (from about q or p = 1E-16 on); long before that, at 1E-12, the exact
    // probability is within 1E-12 of its limit.
    if (q < extremeTail) return 1.0f;
    if (p < extremeTail) return 0.0f;
    const double d =
        static_cast<double>(s - (bigN + third) * p + sixth +
                            widen(0.02f) * ((q - 0.5L) / (bigN + 1.0L) + q / (s + 0.5L) - p / (fh + 0.5L)));
    const double gs = g(static_cast<double>(s / (static_cast<long double>(bigN) * p)));
    const double gf = g(static_cast<double>(fh / (static_cast<long double>(bigN) * q)));
    const double z = static_cast<double>(d * std::sqrt((1.0L + q * gs + p * gf) / ((bigN + sixth) * p * q)));
    return static_cast<float>(normalUpperTail(z));
  }

  if (i1 == 1 && i2 == 1) {
    // Exact for one and one degrees of freedom.
    return static_cast<float>(1.0L - widen(static_cast<float>(2.0 / std::numbers::pi)) *
                                         std::atan(std::sqrt(static_cast<long double>(f))));
  }

  // Normal approximation for Student's t, with t^2 = F (or 1/F when the
  // second degrees of freedom are the single one).
  const double gRatio = i1 == 1 ? f : static_cast<double>(1.0L / f);
  const double w = df1 > df2 ? df1 : df2;
  const double twoThirds = 2.0 / 3.0;
  const double fiveSixths = 5.0 / 6.0;
  const double z = static_cast<double>(
      (w - twoThirds + 1.0L / (10.0L * w)) *
      std::sqrt((std::log(static_cast<long double>(gRatio) + w) - std::log(static_cast<long double>(w))) /
                (w - static_cast<long double>(fiveSixths))));
  // Near z = 0 the approximation's one half is a little above 0.5: a
  // probability is never above 1.
  const float twoTails = std::min(static_cast<float>(2.0L * normalUpperTail(z)), 1.0f);
  if (i2 == 1) return static_cast<float>(1.0f - twoTails);
  return twoTails;
}

}  // namespace engines::exchange
