// What the branch-and-bound search needs to know of the data, prepared once
// and shared read-only by its threads: W and T as full square matrices,
// each variable's own sums of squares, the sizes to rank, and the levels
// below which the search distrusts its own arithmetic.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engines/allsubsets/all_subsets.h"
#include "engines/sscp/sscp.h"

namespace engines::bound {

struct BoundProblem {
  int order = 0;  // P
  int minSize = 1;
  int maxSize = 0;
  int length = 0;                 // bestPerSize
  std::uint64_t forced = 0;       // variables in every subset
  std::vector<double> matrix[2];  // W, T: P x P, (a, b) at a P + b, variables 0-based
  std::vector<double> own[2];     // their diagonals
  // A pivot of a bound's factorisation at or below this fraction of its
  // variable's own sum of squares is not used: the variable is taken as
  // dependent on the ones factored before it, and the sets that hold it
  // get no bound at that node.
  double dependentLevel = 1e-10;
  // A subset whose new member's residual, within groups or in total, is at
  // or below this fraction of its own is evaluated exactly before anything
  // is built on it: if the enumeration finds it singular, so is every set
  // that holds it.
  double suspectLevel = 0;
  // The relative margin every comparison with a threshold allows the
  // threshold, before the error budget of the bound is added.
  static constexpr double margin = 1e-9;

  double at(int side, int a, int b) const {
    return matrix[side][static_cast<std::size_t>(a) * static_cast<std::size_t>(order) + static_cast<std::size_t>(b)];
  }
  double ownOf(int side, int v) const { return own[side][static_cast<std::size_t>(v)]; }

  // The relative error budget of lambda of a set of n variables, computed
  // by this search or by the enumeration in any order of elimination, when
  // the inverses of its W and T scaled to a unit diagonal have traces
  // traceW and traceT: rounding errors of Gaussian elimination are of the
  // order of n units in the last place times the condition number, and the
  // trace of the inverse bounds the condition number of the set and of
  // every subset of it.  Beyond a hundredth that estimate says nothing
  // (pivots that are all rounding, when a set is singular but the
  // enumeration's tolerance lets it pass): the budget is infinite then, as
  // it is when a trace is not a positive number.
  static double budgetOf(int n, double traceW, double traceT) {
    if (n == 0) return 0.0;
    const double budget = 2.0 * n * 0x1.0p-53 * (traceW + traceT);
    return traceW > 0.0 && traceT > 0.0 && budget <= 0.01 ? budget : std::numeric_limits<double>::infinity();
  }

  // Whether a bound with this error budget leaves nothing to find below a
  // threshold: only when it exceeds the threshold by more than the margin
  // and the budget allow (never for a NaN).
  static bool beyond(double bound, double budget, double threshold) {
    return bound > threshold * (1.0 + margin + 2.0 * budget);
  }
};

// A ratio of residuals of W and T as a factor of lambda: never above 1 (the
// within-groups residual never exceeds the total one; rounding may say
// otherwise, and a smaller factor only weakens a bound) nor below 0.
inline double lambdaFactor(double w, double t) {
  const double f = w / t;
  return f > 1.0 ? 1.0 : (f > 0.0 ? f : 0.0);
}

BoundProblem prepareBoundProblem(const sscp::SscpMatrices& matrices, const allsubsets::RankingOptions& options);

}  // namespace engines::bound
