// Every non-empty subset of the variables in binary counting order, its U
// ratio det(W_S)/det(T_S) from one sweep of a stored triangle, the ten
// smallest U ratios of each subset size, and the report of them.
#pragma once

#include <cstdint>

#include "allusets/input.h"

namespace allusets {

inline constexpr int listLength = 10;

struct SizeBestEntry {
  float u = 1.0f;
  std::int32_t subsetCode = 0;  // bit i-1 set for variable i; 0 marks an empty entry
};

// A residual sum of squares of a variable given others, within groups or in
// total, at or below this fraction of the variable's own sum of squares
// counts as zero: the variable is, to working accuracy, a linear combination
// of the others.  Residuals are formed with 32-bit multipliers, each of which
// leaves a rounding of about 6e-8 of the diagonal it sweeps; over up to
// nineteen sweeps that noise approaches 1e-6, so a smaller residual carries
// no reliable digit of U.
inline constexpr double dependenceTolerance = 1.0e-6;

// The residual sums of squares at or below which variable j (at [j-1])
// counts as dependent on the variables swept out before it.
struct PivotLimits {
  double within[capacity];
  double total[capacity];
};

PivotLimits pivotLimits(const GroupedInput& input);

// A smallest set of variables found to be linearly dependent: every subset
// without a U ratio contains one of these.
struct DependentSet {
  std::int32_t subsetCode = 0;
  // Dependent in total as well (U would be 0/0), or within groups only (the
  // groups do not overlap at all on these variables: U would be 0).
  std::int32_t inTotalToo = 0;
};

inline constexpr int dependentSetCapacity = 20;

struct EnumerationResult {
  // Entry j of size s at [10 (s-1) + j - 1], ascending in U.
  SizeBestEntry lists[capacity * listLength];
  std::int32_t subsetsVisited = 0;
  // Subsets whose W or T is singular get no U and enter no list.
  std::int32_t subsetsWithoutRatio = 0;
  std::int32_t dependentSetCount = 0;
  DependentSet dependentSets[dependentSetCapacity];
  std::int32_t moreDependentSets = 0;  // sets beyond the capacity were found

  const SizeBestEntry& entry(int s, int j) const { return lists[listLength * (s - 1) + j - 1]; }
};

// The visits themselves: `within` and `total` hold W and T in triangle p;
// their smaller triangles are overwritten.  Allocates nothing.
void visitAllSubsets(int p, TriangleStore& within, TriangleStore& total, const PivotLimits& limits,
                     EnumerationResult& result);

// The page-eject record on the report, then every visit.
void enumerateAllSubsets(GroupedInput& input, EnumerationResult& result);

// The lists, size by size, on the report; then, when some subsets have no U
// ratio, the sets of dependent variables that explain why (and a line on the
// console pointing there).
void writeUratioReport(int p, const EnumerationResult& result);

}  // namespace allusets
