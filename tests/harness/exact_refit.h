// Exact references for the tests of the numbers: grouped records whose
// values (doubles, as the programs read them) are taken as exact rationals,
// and from them Wilks' lambda of a subset, the F ratio for entering a
// variable, and every subject's leave-one-out classification, each refitted
// from the records themselves in rational arithmetic, with no rounding at
// all.  Small data only: a few hundred records of a few variables.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>
#include <optional>
#include <vector>

namespace exact {

using Rational = boost::multiprecision::cpp_rational;

struct Record {
  std::vector<double> x;
  int group = 0;  // 0-based
};

using Records = std::vector<Record>;
using Matrix = std::vector<std::vector<Rational>>;

// The determinant by elimination, exactly.
inline Rational determinant(Matrix a) {
  const std::size_t n = a.size();
  Rational det = 1;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    while (pivot < n && a[pivot][k] == 0) ++pivot;
    if (pivot == n) return 0;
    if (pivot != k) {
      std::swap(a[pivot], a[k]);
      det = -det;
    }
    det *= a[k][k];
    for (std::size_t r = k + 1; r < n; ++r) {
      const Rational f = a[r][k] / a[k][k];
      if (f == 0) continue;
      for (std::size_t c = k; c < n; ++c) a[r][c] -= f * a[k][c];
    }
  }
  return det;
}

// The solution of a z = b, or nothing when a is singular.
inline std::optional<std::vector<Rational>> solve(Matrix a, std::vector<Rational> b) {
  const std::size_t n = a.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    while (pivot < n && a[pivot][k] == 0) ++pivot;
    if (pivot == n) return std::nullopt;
    std::swap(a[pivot], a[k]);
    std::swap(b[pivot], b[k]);
    for (std::size_t r = 0; r < n; ++r) {
      if (r == k || a[r][k] == 0) continue;
      const Rational f = a[r][k] / a[k][k];
      for (std::size_t c = k; c < n; ++c) a[r][c] -= f * a[k][c];
      b[r] -= f * b[k];
    }
  }
  for (std::size_t k = 0; k < n; ++k) b[k] /= a[k][k];
  return b;
}

// Per group: the count, the sums and the sums of products of the
// variables of `subset` (0-based).
struct GroupSums {
  long n = 0;
  std::vector<Rational> sum;
  Matrix products;
};

inline std::vector<GroupSums> groupSums(const Records& records, const std::vector<int>& subset, int groups) {
  const std::size_t k = subset.size();
  std::vector<GroupSums> sums(static_cast<std::size_t>(groups));
  for (GroupSums& s : sums) {
    s.sum.assign(k, 0);
    s.products.assign(k, std::vector<Rational>(k, 0));
  }
  for (const Record& r : records) {
    GroupSums& s = sums[static_cast<std::size_t>(r.group)];
    ++s.n;
    std::vector<Rational> x(k);
    for (std::size_t a = 0; a < k; ++a) x[a] = Rational(r.x[static_cast<std::size_t>(subset[a])]);
    for (std::size_t a = 0; a < k; ++a) {
      s.sum[a] += x[a];
      for (std::size_t b = 0; b < k; ++b) s.products[a][b] += x[a] * x[b];
    }
  }
  return sums;
}

// The group sums of a leave-one-out refit: `all` less record `r`, whose
// values of `subset` are left in `x`.
inline std::vector<GroupSums> withoutRecord(const std::vector<GroupSums>& all, const Record& r,
                                            const std::vector<int>& subset, std::vector<Rational>& x) {
  const std::size_t k = subset.size();
  std::vector<GroupSums> without = all;
  GroupSums& own = without[static_cast<std::size_t>(r.group)];
  x.assign(k, 0);
  for (std::size_t a = 0; a < k; ++a) x[a] = Rational(r.x[static_cast<std::size_t>(subset[a])]);
  --own.n;
  for (std::size_t a = 0; a < k; ++a) {
    own.sum[a] -= x[a];
    for (std::size_t b = 0; b < k; ++b) own.products[a][b] -= x[a] * x[b];
  }
  return without;
}

// The within-groups and total SSCP matrices of the subset.
inline std::pair<Matrix, Matrix> sscp(const std::vector<GroupSums>& sums) {
  const std::size_t k = sums.front().sum.size();
  Matrix within(k, std::vector<Rational>(k, 0)), total(k, std::vector<Rational>(k, 0));
  std::vector<Rational> grand(k, 0);
  long n = 0;
  for (const GroupSums& s : sums) {
    n += s.n;
    for (std::size_t a = 0; a < k; ++a) grand[a] += s.sum[a];
  }
  for (const GroupSums& s : sums)
    for (std::size_t a = 0; a < k; ++a)
      for (std::size_t b = 0; b < k; ++b) {
        if (s.n > 0) within[a][b] += s.products[a][b] - s.sum[a] * s.sum[b] / s.n;
        total[a][b] += s.products[a][b];
      }
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t b = 0; b < k; ++b) total[a][b] -= grand[a] * grand[b] / n;
  return {within, total};
}

inline int groupCount(const Records& records) {
  int g = 0;
  for (const Record& r : records) g = std::max(g, r.group + 1);
  return g;
}

// det(W_S) / det(T_S), or nothing when det(T_S) is 0.
inline std::optional<Rational> lambda(const Records& records, const std::vector<int>& subset) {
  const auto [within, total] = sscp(groupSums(records, subset, groupCount(records)));
  const Rational t = determinant(total);
  if (t == 0) return std::nullopt;
  return determinant(within) / t;
}

// The adjusted F ratio for entering `candidate` into `subset`:
// (1 - r) df2 / (df1 r) with r the partial lambda, df1 = G - 1 and
// df2 = N - G - |subset| + 1.
inline Rational fRatio(const Records& records, const std::vector<int>& subset, int candidate) {
  std::vector<int> with = subset;
  with.push_back(candidate);
  const Rational r = subset.empty() ? *lambda(records, with) : *lambda(records, with) / *lambda(records, subset);
  const long g = groupCount(records);
  const long df2 = static_cast<long>(records.size()) - g - static_cast<long>(subset.size()) + 1;
  return (1 - r) * df2 / ((g - 1) * r);
}

// The leave-one-out hits of each group of two, with equal priors: subject n
// is a hit when the discriminant score of the rule refitted without it, the
// mean difference times the inverse pooled covariance times the subject's
// deviation from the midpoint, is above 0 for group one and at most 0 for
// group two.  Nothing when some subject's removal leaves the pooled
// covariance singular (the subset has no hit counts).
struct Hits {
  int group[2] = {};
};

inline std::optional<Hits> leaveOneOutHits(const Records& records, const std::vector<int>& subset) {
  const std::size_t k = subset.size();
  const std::vector<GroupSums> all = groupSums(records, subset, 2);
  Hits hits;
  for (const Record& r : records) {
    std::vector<Rational> x;
    const std::vector<GroupSums> without = withoutRecord(all, r, subset, x);
    const Matrix within = sscp(without).first;
    std::vector<Rational> fromMidpoint(k), difference(k);
    for (std::size_t a = 0; a < k; ++a) {
      const Rational one = without[0].sum[a] / without[0].n;
      const Rational two = without[1].sum[a] / without[1].n;
      fromMidpoint[a] = x[a] - (one + two) / 2;
      difference[a] = one - two;
    }
    const std::optional<std::vector<Rational>> z = solve(within, fromMidpoint);
    if (!z) return std::nullopt;
    Rational score = 0;
    for (std::size_t a = 0; a < k; ++a) score += difference[a] * (*z)[a];
    if (r.group == 0 ? score > 0 : score <= 0) ++hits.group[r.group];
  }
  return hits;
}

inline double toDouble(const Rational& r) { return r.convert_to<double>(); }

}  // namespace exact
