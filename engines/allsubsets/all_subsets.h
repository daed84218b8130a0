// Wilks' U ratio det(W_S)/det(T_S) of every subset S of the variables, and
// the best (smallest) ratios of each subset size.  No determinant is
// computed: the subsets are visited in binary counting order, and each U is
// the U of the subset without its smallest member times one ratio of
// residual sums of squares, read from a triangle of matrices swept on the
// other members.  Sweeping results are kept in a store of triangles, one
// per number of remaining variables, so that a visit costs one division and
// at most one sweep of a triangle smaller than the number of variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engines/sscp/sscp.h"

namespace engines::allsubsets {

// Lower triangles of symmetric matrices of orders 1, 2, ..., n one after
// another: element (r, c), 1 <= c <= r <= m, of the triangle of order m is
// at blockOffset(m) + rowOffset(r) + c - 1.  Triangle n holds W or T of all
// variables; triangle m < n, after the visit of a subset whose smallest
// member is m + 1, the matrix of variables 1..m adjusted for that subset.
class TriangleStore {
 public:
  explicit TriangleStore(int order = 0) : values_(blockOffset(order + 1), 0.0) {}
  static constexpr std::size_t blockOffset(int m) {
    return static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(m) * static_cast<std::size_t>(m + 1) / 6;
  }
  static constexpr std::size_t rowOffset(int r) { return static_cast<std::size_t>(r) * (r - 1) / 2; }
  double& operator()(int m, int r, int c) { return values_[blockOffset(m) + rowOffset(r) + c - 1]; }
  double operator()(int m, int r, int c) const { return values_[blockOffset(m) + rowOffset(r) + c - 1]; }
  // Row r of triangle m: its elements (r, 1) .. (r, r), contiguous.
  double* row(int m, int r) { return values_.data() + blockOffset(m) + rowOffset(r); }
  const double* row(int m, int r) const { return values_.data() + blockOffset(m) + rowOffset(r); }

 private:
  std::vector<double> values_;
};

// A subset by its code: bit v-1 set when variable v is a member.  The codes
// are also the order of the visits.  They are 64 bits wide, and so are the
// rankings' variables at the most.
inline constexpr int largestRanking = 64;

template <class Real>
struct RankedSubset {
  Real u = 1;
  std::uint64_t code = 0;
};

// A smallest set of variables found to be linearly dependent: every subset
// without a U ratio contains one of these.
struct DependentSet {
  std::uint64_t code = 0;
  // Dependent in T as well (U would be 0/0), or within groups only (the
  // groups do not overlap at all on these variables: U would be 0).
  bool inTotalToo = false;
};

struct RankingOptions {
  int bestPerSize = 10;
  int minSize = 1;
  int maxSize = 0;           // 0: every size
  std::uint64_t forced = 0;  // variables kept in every subset
  // A subset is linearly dependent, and gets no U ratio, when some member's
  // residual sum of squares given the other members, within groups or in
  // total, is at or below this fraction of the member's own
  // (engines/allsubsets/dependence.h).
  double dependenceTolerance = 1e-6;
  int threads = 1;
  std::size_t dependentSetCapacity = 20;
};

template <class Real>
struct Ranking {
  // [s-1]: the best subsets of size s, ascending in U, equal ratios in the
  // order of their codes.  A subset whose U is not below 1 is never listed.
  std::vector<std::vector<RankedSubset<Real>>> bySize;
  std::uint64_t visited = 0;                // subsets of the sizes asked for (and every one below the largest)
  std::uint64_t withoutRatio = 0;           // visited subsets whose W or T is singular
  std::vector<DependentSet> dependentSets;  // in the order found, at most dependentSetCapacity
  bool moreDependentSets = false;
};

using Progress = std::function<void(std::size_t done, std::size_t total)>;

// The number of subsets of k of n variables, n choose k, or `cap` when it is
// larger: how many entries a list of one size can ever hold.
std::uint64_t subsetsOfSize(int n, int k, std::uint64_t cap);

// The visits and the best lists.  Real = float keeps the U ratios and the
// sweep multipliers in 32 bits (the arithmetic of the classic program);
// double keeps everything in 64 bits.  With more than one thread the
// subsets are split by their largest free members; the lists, counts and
// dependent sets are the same as on one thread.
template <class Real>
Ranking<Real> rankAllSubsets(const sscp::SscpMatrices& matrices, const RankingOptions& options,
                             const Progress& progress = {});

// The U ratio the enumeration gives the subset `code` (bit for bit), or no
// value when the enumeration finds it singular.  The subset must contain the
// forced variables.
template <class Real>
std::optional<Real> subsetRatio(const sscp::SscpMatrices& matrices, const RankingOptions& options, std::uint64_t code);

}  // namespace engines::allsubsets
