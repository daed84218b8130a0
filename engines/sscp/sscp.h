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

// Each group's mean and its sums of products of deviations from that mean,
// updated observation by observation (the updating method of a 1962 note on
// computing sums of squares and products), in long double, about a
// provisional origin of the group's own: its first observation.  Neither a
// large common offset nor groups far apart cost digits of W: no sum of raw
// squares is ever formed and subtracted.  T is formed from W and the group
// means, T = W + sum over g of n(g) (m(g) - m)(m(g) - m)', an exact
// relation, instead of a sum of its own.
class SscpAccumulator {
 public:
  SscpAccumulator(int variableCount, int groupCount);

  // One observation x[0..p-1] of group g (1-based); the groups may come in
  // any order.
  void add(int g, const double* x);

  // W, then T from it and the group means.  A group without observations
  // adds nothing.
  SscpMatrices matrices() const;

 private:
  struct Group {
    std::int64_t n = 0;
    std::vector<double> origin;      // the group's first observation
    std::vector<long double> mean;   // its mean, less the origin
    std::vector<long double> cross;  // packed: sums of products of deviations from the mean
  };
  int p_;
  std::int64_t n_ = 0;
  std::vector<Group> groups_;
  std::vector<double> first_;  // the first observation of all
  std::vector<char> constantWithin_;
  std::vector<char> constantOverall_;
  std::vector<long double> step_;  // of the observation being added: its distance from the group's old mean
};

}  // namespace engines::sscp
