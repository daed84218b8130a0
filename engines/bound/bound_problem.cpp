#include "engines/bound/bound_problem.h"

#include <algorithm>
#include <limits>

namespace engines::bound {

BoundProblem prepareBoundProblem(const sscp::SscpMatrices& matrices, const allsubsets::RankingOptions& options) {
  BoundProblem problem;
  const int p = matrices.within.order;
  problem.order = p;
  problem.minSize = std::max(options.minSize, 1);
  problem.maxSize = options.maxSize <= 0 || options.maxSize > p ? p : options.maxSize;
  problem.length = std::max(options.bestPerSize, 0);
  problem.forced = p == 64 ? options.forced : options.forced & ((std::uint64_t{1} << p) - 1);
  const std::size_t n = static_cast<std::size_t>(p);
  for (int side = 0; side < 2; ++side) {
    const sscp::PackedSymmetric& x = side == 0 ? matrices.within : matrices.total;
    problem.matrix[side].assign(n * n, 0.0);
    problem.own[side].assign(n, 0.0);
    for (int a = 0; a < p; ++a) {
      for (int b = 0; b < p; ++b)
        problem.matrix[side][static_cast<std::size_t>(a) * n + static_cast<std::size_t>(b)] = x(a + 1, b + 1);
      problem.own[side][static_cast<std::size_t>(a)] = x(a + 1, a + 1);
    }
  }
  // Four times the enumeration's own limit: a subset it may find singular
  // is looked at exactly; never below the level where the search stops
  // trusting a pivot.
  problem.suspectLevel = std::max(4.0 * options.dependenceTolerance, problem.dependentLevel);
  return problem;
}

}  // namespace engines::bound
