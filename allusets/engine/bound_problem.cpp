/*
 * Turns the two input matrices and the ranking options into the 0-based arrays, clamped sizes and
 * rounding levels that the bound search computes with, and a pair of residual ratios into an error
 * budget.
 */
#include "allusets/engine/bound_problem.h"

#include <algorithm>
#include <limits>

namespace allusets::engine {

// The negated tests also catch NaN, so a ratio that is not positive gives an infinite budget;
// ratios 0.5 and 0.25 give rounding times 2 + 4.
double BoundProblem::budgetOf(double rhoW, double rhoT) const {
  if (!(rhoW > 0.0) || !(rhoT > 0.0)) return std::numeric_limits<double>::infinity();
  return rounding * (1.0 / rhoW + 1.0 / rhoT);
}

BoundProblem prepareBoundProblem(const SscpMatrices& matrices, const RankingOptions& options) {
  BoundProblem problem;
  const int p = matrices.within.order;
  problem.order = p;
  problem.minSize = std::max(options.minSize, 1);
  problem.maxSize = options.maxSize <= 0 || options.maxSize > p ? p : options.maxSize;
  problem.length = std::max(options.bestPerSize, 0);
  // A shift by 64 would be undefined, so p = 64 keeps the whole mask; for p = 3 the mask 7 clears
  // bits beyond the third variable.
  problem.forced = p == 64 ? options.forced : options.forced & ((std::uint64_t{1} << p) - 1);
  const std::size_t n = static_cast<std::size_t>(p);
  problem.within.assign(n * n, 0.0);
  problem.total.assign(n * n, 0.0);
  problem.ownWithin.assign(n, 0.0);
  problem.ownTotal.assign(n, 0.0);
  for (int a = 0; a < p; ++a) {
    for (int b = 0; b < p; ++b) {
      problem.within[static_cast<std::size_t>(a) * n + static_cast<std::size_t>(b)] = matrices.within(a + 1, b + 1);
      problem.total[static_cast<std::size_t>(a) * n + static_cast<std::size_t>(b)] = matrices.total(a + 1, b + 1);
    }
    problem.ownWithin[static_cast<std::size_t>(a)] = matrices.within(a + 1, a + 1);
    problem.ownTotal[static_cast<std::size_t>(a)] = matrices.total(a + 1, a + 1);
  }
  problem.rounding = 4.0 * std::max(p, 1) * 0x1.0p-53;
  // Four times the enumeration's own limit: a subset it may find singular
  // is looked at exactly; never below the level where the search stops
  // trusting a pivot.
  problem.suspectLevel = std::max(4.0 * options.dependenceTolerance, problem.dependentLevel);
  return problem;
}

}  // namespace allusets::engine
