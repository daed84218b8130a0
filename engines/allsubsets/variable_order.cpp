/*
 * Prepares what the sweeps start from: a numbering with the forced variables last, dependence
 * limits read through that numbering, and a copy of the matrices scaled by powers of two. The
 * numbering holds 1-based variables at 0-based places, so its entries index the matrices directly
 * but need one subtracted for the flag vectors.
 */
#include "engines/allsubsets/variable_order.h"

#include <limits>

#include "engines/numeric/power_of_two.h"

namespace engines::allsubsets {

std::vector<int> freeFirst(int order, std::uint64_t forced) {
  std::vector<int> original;
  original.reserve(static_cast<std::size_t>(order));
  // With order 4 and forced 0b0010, the first pass gives 1, 3, 4 and the second appends 2.
  for (const bool forcedPass : {false, true})
    for (int v = 1; v <= order; ++v)
      if (((forced >> (v - 1) & 1) != 0) == forcedPass) original.push_back(v);
  return original;
}

PivotLimits pivotLimits(const sscp::SscpMatrices& matrices, const std::vector<int>& original, double tolerance) {
  constexpr double never = std::numeric_limits<double>::infinity();
  PivotLimits limits;
  limits.within.assign(original.size(), never);
  limits.total.assign(original.size(), never);
  for (std::size_t k = 0; k < original.size(); ++k) {
    const int a = original[k];
    const double w = matrices.within(a, a);
    const double t = matrices.total(a, a);
    // A zero or NaN sum fails w > 0.0 and keeps the infinite limit, which every finite pivot is at
    // or below.
    if (!matrices.constantWithinGroups[static_cast<std::size_t>(a - 1)] && w > 0.0) limits.within[k] = tolerance * w;
    if (!matrices.constantOverall[static_cast<std::size_t>(a - 1)] && t > 0.0) limits.total[k] = tolerance * t;
  }
  return limits;
}

sscp::SscpMatrices equilibrated(const sscp::SscpMatrices& matrices) {
  sscp::SscpMatrices scaled = matrices;
  const int p = matrices.within.order;
  std::vector<double> factor(static_cast<std::size_t>(p), 1.0);
  for (int a = 1; a <= p; ++a) {
    // Without a positive total, the within-groups sum sets the scale.
    const double own = matrices.total(a, a) > 0.0 ? matrices.total(a, a) : matrices.within(a, a);
    factor[static_cast<std::size_t>(a - 1)] = numeric::powerOfTwoScale(own);
  }
  for (int a = 1; a <= p; ++a)
    for (int b = 1; b <= a; ++b) {
      const double f = factor[static_cast<std::size_t>(a - 1)] * factor[static_cast<std::size_t>(b - 1)];
      scaled.within(a, b) = matrices.within(a, b) * f;
      scaled.total(a, b) = matrices.total(a, b) * f;
    }
  return scaled;
}

}  // namespace engines::allsubsets
