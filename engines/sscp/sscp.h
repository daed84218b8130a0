// The within-groups (W) and total (T) sums-of-squares-and-cross-products
// matrices of grouped observations, accumulated in one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engines::sscp {

// A symmetric matrix held as its lower triangle, row by row: element (r, c),
// 1 <= c <= r <= order, at r(r-1)/2 + c - 1.
struct PackedSymmetric {
  int order = 0;
  std::vector<double> values;

  PackedSymmetric() = default;
  explicit PackedSymmetric(int n) : order(n), values(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0) {}
  // Either triangle: (r, c) and (c, r) are the same element.
  double& operator()(int r, int c) { return values[index(r, c)]; }
  double operator()(int r, int c) const { return values[index(r, c)]; }
  static std::size_t index(int r, int c) {
    if (r < c) std::swap(r, c);
    return static_cast<std::size_t>(r) * (r - 1) / 2 + static_cast<std::size_t>(c) - 1;
  }
};

struct SscpMatrices {
  PackedSymmetric within;  // W
  PackedSymmetric total;   // T
  // Per variable (at [j-1]): whether it took one value throughout each
  // group, and one value throughout: such a variable has no within-groups
  // (respectively total) variation at all, whatever rounding leaves in W or T.
  std::vector<char> constantWithinGroups;
  std::vector<char> constantOverall;
  std::vector<std::int64_t> groupSizes;  // observations of each group
  std::int64_t observations = 0;
};

// Sums of the observations' deviations from the first observation (a
// provisional origin, so that a large common offset costs no digits): the
// totals, the group sums and the cross products.  Intermediate results of
// one expression keep a 64-bit significand.
class SscpAccumulator {
 public:
  SscpAccumulator(int variableCount, int groupCount);

  // One observation x[0..p-1] of group g (1-based); the groups may come in
  // any order.
  void add(int g, const double* x);

  // T, then W, from the sums: T(j,k) = c(j,k) - s(k) s(j) / N and W(j,k) =
  // c(j,k) - sum over g of a(g,j) a(g,k) / n(g), group by group in order.
  // A group without observations adds nothing to W.
  SscpMatrices matrices() const;

 private:
  int p_;
  int groups_;
  std::int64_t n_ = 0;
  std::vector<std::int64_t> groupSizes_;
  std::vector<double> origin_;        // the first observation
  std::vector<double> sums_;          // s(j)
  std::vector<double> groupSums_;     // a(g, j) at (g-1) p + j - 1
  PackedSymmetric cross_;             // c(j, k)
  std::vector<double> firstInGroup_;  // (g-1) p + j - 1
  std::vector<char> constantWithin_;
  std::vector<char> constantOverall_;
  std::vector<long double> deviation_;  // of the observation being added
};

}  // namespace engines::sscp
