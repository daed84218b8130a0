// The best-subset search: forward addition and one-for-one exchanges on two
// Cholesky factors (of E and of T = E + H) extended column by column in the
// working order, so that every ratio needed is a ratio of residual variances.
#pragma once

#include <cstdint>
#include <vector>

namespace engines::exchange {

// A variable whose residual error variance is at most this fraction of its
// own error variance E(u,u) (the factored variables leave it almost none of
// its variation) is taken to depend linearly on them and is never a
// candidate.
inline constexpr double dependenceTolerance = static_cast<double>(1.0E-10f);
// The search ends as redundant when no candidate lowers lambda by 0.01 %.
inline constexpr double redundancyTolerance = static_cast<double>(0.9999f);

enum class SearchEnd : std::int16_t {
  normal = 0,
  redundant = 1,
  // A factor needed the square root of a value that is not positive: the
  // matrix is not positive definite and no further block could be trusted.
  errorNotPositiveDefinite = 2,
  totalNotPositiveDefinite = 3,
};

// What the search works on: E and T = E + H of n variables, column-major
// with leading dimension ld, elements numbered from 1; the degrees of
// freedom and the range of sizes.
struct ExchangeProblem {
  int variableCount = 0;  // n
  int leadingDimension = 0;
  const double* errorSscp = nullptr;
  const double* totalSscp = nullptr;
  int errorDf = 0;
  int hypothesisDf = 0;
  int minSubsetSize = 1;
  int maxSubsetSize = 1;
};

// Work space of the search, for up to `capacity` variables.  The factors are
// indexed by variable numbers: for factored positions j and later positions
// p, L(v_p, v_j) is below the diagonal L(v_j, v_j); for an unfactored
// position the diagonal cell holds the residual variance.  `lastRatio`
// lives for the whole run: it is the last partial lambda any scan computed,
// and it is not reset between calls; `lastResiduals` are the residual
// variances (error, total) it is the ratio of.
struct SearchWork {
  explicit SearchWork(int capacity = 0)
      : capacity(capacity),
        errorFactor(static_cast<std::size_t>(capacity) * capacity, 0.0),
        totalFactor(static_cast<std::size_t>(capacity) * capacity, 0.0) {}
  int capacity;
  std::vector<double> errorFactor;
  std::vector<double> totalFactor;
  double lastRatio = 0.0;
  double lastResiduals[2] = {0.0, 1.0};
  // Read while SubsetReport::subset runs: whether the exchanges of the size
  // being reported came back to a subset met before in that size, which
  // then settled at the lowest lambda met.
  bool settledByCycle = false;
};

// Receives each converged subset: positions 1..k of `workingOrder` (stored
// from index 0) are the subset in its current order; df1 = hypothesisDf and
// df2 = errorDf - k + 1.  `candidateLeft` says whether any variable outside
// the subset could still enter it: when none could (each depends linearly
// on the subset), fRatio is the classic report's, computed from the last
// ratio of an earlier scan, and says nothing about this subset.
// `nextVariable` is the variable whose partial lambda gives fRatio, the best
// that could enter (of equal ratios the later in the working order), or 0
// when none could or when fRatio comes from the last ratio of an earlier
// scan, which is lower.
class SubsetReport {
 public:
  virtual void subset(const int* workingOrder, int k, double subsetLambda, double fRatio, double df1, double df2,
                      bool candidateLeft, int nextVariable) = 0;

 protected:
  ~SubsetReport() = default;
};

// Searches sizes minSubsetSize up to maxSubsetSize (at most n - 1) over
// positions 1..n of `workingOrder` (a permutation, index 0 = position 1),
// reporting each converged subset.  A pool variable whose ratio is no larger
// than the tested member's takes its place (a later position wins a tie),
// and when the exchanges of one size come back to a subset met before in
// that size (its members, in any order), that size has settled: the subset
// of the lowest lambda met is reported.  Leaves `workingOrder` in its final order:
// after a normal end positions 1..k hold the last subset reported.  n is at
// most the problem's variable count and the work space's capacity.
SearchEnd searchBestSubsets(const ExchangeProblem& problem, int* workingOrder, int n, SearchWork& work,
                            SubsetReport& report);

// After a normal search of one size k < n: for each member i of the subset in
// positions 1..k, the best subset of size k without it (the member is moved
// to position n, outside a search of n - 1 variables).  Ends at once when one
// of those searches does not end normally.
SearchEnd searchAlternatives(const ExchangeProblem& problem, int* workingOrder, int n, SearchWork& work,
                             SubsetReport& report);

// Moves the variables without error variance (E(u,u) not positive: they
// take one value throughout each group) to the end of positions 1..n of
// `workingOrder`, the others keeping their order, and returns how many
// others there are.  Such a variable is linearly dependent in E on its own
// (every subset holding it would have a lambda of 0): no scan admits it,
// the one of size 1 included, in any units.  At the end of the order it
// never stands in a fixed part; searchAlternatives should be given only the
// others.  `leftOut` receives the variables moved, in their order.
int leaveOutWithoutErrorVariance(const ExchangeProblem& problem, int* workingOrder, int n, std::vector<int>& leftOut);

}  // namespace engines::exchange
