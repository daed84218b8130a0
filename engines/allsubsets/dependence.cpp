#include "engines/allsubsets/dependence.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace engines::allsubsets {

namespace {

constexpr double never = std::numeric_limits<double>::infinity();

// The sum of a[c] b[c] over c < n, in four running sums.
double dot(const double* a, const double* b, std::size_t n) {
  double s[4] = {};
  std::size_t c = 0;
  for (; c + 4 <= n; c += 4)
    for (int h = 0; h < 4; ++h) s[h] += a[c + h] * b[c + h];
  for (; c < n; ++c) s[0] += a[c] * b[c];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// The diagonal of the inverse of the members' matrix (rows and columns
// `members` of the p by p matrix x) scaled to a unit diagonal; false when it
// is not positive definite to working precision.  `scratch` holds 2 n^2
// values.
bool inverseDiagonal(const double* x, std::size_t p, const int* members, std::size_t n, double* scratch,
                     double* diagonal) {
  // The unit-diagonal matrix, its Cholesky factor L in place (lower
  // triangle, row by row), then L^-1 by rows beside it: the diagonal of the
  // inverse is the sum of squares of each column of L^-1.
  double* const l = scratch;
  double* const inverse = scratch + n * n;
  double root[64];
  for (std::size_t a = 0; a < n; ++a) {
    const double own = x[static_cast<std::size_t>(members[a]) * (p + 1)];
    if (!(own > 0.0)) return false;
    root[a] = std::sqrt(own);
  }
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = 0; b <= a; ++b)
      l[a * n + b] =
          x[static_cast<std::size_t>(members[a]) * p + static_cast<std::size_t>(members[b])] / root[a] / root[b];
  for (std::size_t j = 0; j < n; ++j) {
    const double d = l[j * n + j] - dot(l + j * n, l + j * n, j);
    if (!(d > 0)) return false;
    const double pivot = std::sqrt(d);
    l[j * n + j] = pivot;
    for (std::size_t a = j + 1; a < n; ++a) l[a * n + j] = (l[a * n + j] - dot(l + a * n, l + j * n, j)) / pivot;
  }
  // Row a of L^-1 (zero right of a): e_a less the rows above it weighted by
  // row a of L, over the pivot.
  for (std::size_t a = 0; a < n; ++a) {
    double* const row = inverse + a * n;
    for (std::size_t c = 0; c < a; ++c) {
      double e = 0;
      for (std::size_t b = c; b < a; ++b) e -= l[a * n + b] * inverse[b * n + c];
      row[c] = e / l[a * n + a];
    }
    row[a] = 1.0 / l[a * n + a];
  }
  for (std::size_t c = 0; c < n; ++c) {
    double squares = 0;
    for (std::size_t a = c; a < n; ++a) squares += inverse[a * n + c] * inverse[a * n + c];
    diagonal[c] = squares;
  }
  return true;
}

// Each variable's residual given all the others, as a fraction of its own
// sum of squares, less a bound of its rounding: no subset holding the
// variable leaves it a smaller one, so a subset whose members' floors all
// lie above the tolerance is not dependent.  Computed from the whole
// matrix's unit-diagonal inverse, whose diagonal rounding moves by at most
// about p^2 u times the norm of the inverse (at most its trace), relative;
// four and p times that is taken off.  All 0 (no floor) when the whole
// matrix is not safely positive definite.
std::vector<double> residualFloors(const std::vector<double>& x, std::size_t p) {
  std::vector<double> floors(p, 0.0);
  if (p == 0 || p > 64) return floors;
  std::vector<int> members(p);
  for (std::size_t a = 0; a < p; ++a) members[a] = static_cast<int>(a);
  std::vector<double> scratch(2 * p * p), diagonal(p);
  if (!inverseDiagonal(x.data(), p, members.data(), p, scratch.data(), diagonal.data())) return floors;
  double trace = 0;
  for (double d : diagonal) trace += d;
  const double size = static_cast<double>(p);
  const double error = 4.0 * size * size * size * (std::numeric_limits<double>::epsilon() / 2) * trace;
  if (!(error < 0.5)) return floors;
  for (std::size_t a = 0; a < p; ++a) floors[a] = (1.0 - error) / diagonal[a];
  return floors;
}

}  // namespace

DependenceJudge::DependenceJudge(const sscp::SscpMatrices& matrices, const std::vector<int>& original, double tolerance,
                                 double unit)
    : order_(static_cast<int>(original.size())), tolerance_(tolerance), margin_(tolerance * (1.0 + 1e-9)) {
  const std::size_t p = original.size();
  slackWeight_.resize(p + 1);
  slackFloor_.resize(p + 1);
  for (std::size_t size = 0; size <= p; ++size) {
    const double s = static_cast<double>(size) + 1.0;
    slackWeight_[size] = 4.0 * unit * s;
    slackFloor_[size] = 4.0 * unit * s * s * s;
  }
  const PivotLimits limits = pivotLimits(matrices, original, tolerance);
  limit_[withinSide] = limits.within;
  limit_[totalSide] = limits.total;
  for (int side = 0; side < 2; ++side) {
    const sscp::PackedSymmetric& x = side == withinSide ? matrices.within : matrices.total;
    matrix_[side].assign(p * p, 0.0);
    clear_[side].assign(p, never);
    reciprocal_[side].assign(p, never);
    for (std::size_t a = 0; a < p; ++a) {
      for (std::size_t b = 0; b < p; ++b) matrix_[side][a * p + b] = x(original[a], original[b]);
      const double own = x(original[a], original[a]);
      if (own > 0.0) reciprocal_[side][a] = 1.0 / own;
      // A sixteenth of the limit less what rounding may have added to a
      // residual: whatever rounding does in a superset, its criterion stays
      // below the tolerance.
      const double limit = limit_[side][a];
      if (limit != never) {
        const double level = limit / 16 - 4.0 * static_cast<double>(p) * unit * own;
        clear_[side][a] = level > 0.0 ? level : -never;
      }
    }
    floor_[side] = residualFloors(matrix_[side], p);
    lowestFloor_[side] = floor_[side].empty() ? 0.0 : *std::min_element(floor_[side].begin(), floor_[side].end());
  }
}

Verdict DependenceJudge::judge(std::uint64_t code, int size, int k, double wPivot, double tPivot, const Bounds& rest,
                               double* scratch) const {
  const std::size_t at = static_cast<std::size_t>(k - 1);
  const double margin = margin_;
  Verdict v;
  const bool inWithin = !(wPivot > limit_[withinSide][at]);
  const bool inTotal = !(tPivot > limit_[totalSide][at]);
  if ((inWithin && rest.slack[withinSide] < margin * rest.bound[withinSide]) ||
      (inTotal && rest.slack[totalSide] < margin * rest.bound[totalSide])) {
    v.dependent = true;
    v.inTotal = inTotal;
    v.clearly = (inTotal && !(tPivot > clear_[totalSide][at])) || (inWithin && !(wPivot > clear_[withinSide][at]));
    return v;
  }
  plainlyIndependent(k, wPivot, tPivot, rest, v.bounds.bound[withinSide], v.bounds.bound[totalSide]);
  bool dependent[2] = {};
  for (int side = 0; side < 2; ++side) {
    if (v.bounds.bound[side] > margin) continue;
    // Every member's floor above the tolerance: not dependent, without the
    // subset's own factorization.
    if (const double floor = memberFloor(side, code); floor > margin) {
      v.bounds.bound[side] = floor;
      continue;
    }
    const double smallest = smallestResidual(side, code, scratch);
    dependent[side] = !(smallest > tolerance_);
    if (dependent[side]) v.clearly = v.clearly || !(smallest > tolerance_ / 16);
    // The computed criterion less its own rounding (it is computed in
    // double precision, whatever the sweeps' numbers).
    v.bounds.bound[side] = smallest - 8.0 * size * size * (std::numeric_limits<double>::epsilon() / 2);
  }
  if (dependent[withinSide] || dependent[totalSide]) {
    v.dependent = true;
    v.inTotal = dependent[totalSide];
    return v;
  }
  v.clearly = false;
  return v;
}

double DependenceJudge::smallestResidual(int side, std::uint64_t code, double* scratch) const {
  int members[64] = {};
  int k = 0;
  for (std::uint64_t rest = code; rest != 0; rest &= rest - 1) members[k++] = std::countr_zero(rest);
  double* const diagonal = scratch + 2 * static_cast<std::size_t>(k) * static_cast<std::size_t>(k);
  if (!inverseDiagonal(matrix_[side].data(), static_cast<std::size_t>(order_), members, static_cast<std::size_t>(k),
                       scratch, diagonal))
    return 0.0;
  double largest = 0;
  for (int c = 0; c < k; ++c) largest = std::fmax(largest, diagonal[c]);
  return largest > 0 ? 1.0 / largest : 0.0;
}

double DependenceJudge::memberFloor(int side, std::uint64_t code) const {
  if (lowestFloor_[side] > margin_) return lowestFloor_[side];
  double floor = never;
  for (std::uint64_t rest = code; rest != 0; rest &= rest - 1)
    floor = std::fmin(floor, floor_[side][static_cast<std::size_t>(std::countr_zero(rest))]);
  return floor;
}

}  // namespace engines::allsubsets
