/*
 * Tests a symmetric matrix for negative eigenvalues. The diagonal settles some cases at once; the
 * remaining variables are scaled to unit diagonal, and Jacobi rotations on that copy bring out the
 * eigenvalues, whose smallest is compared with the largest.
 */
#include "engines/exchange/definiteness.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engines::exchange {

namespace {

// The eigenvalues of the symmetric n by n matrix a (column-major, leading
// dimension n, overwritten) by cyclic Jacobi rotations, on the diagonal.
void jacobiEigenvalues(std::vector<double>& a, int n) {
  auto at = [&a, n](int i, int j) -> double& {
    return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n];
  };
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0, diagonal = 0.0;
    for (int j = 0; j < n; ++j) {
      diagonal += at(j, j) * at(j, j);
      for (int i = 0; i < j; ++i) off += at(i, j) * at(i, j);
    }
    // Both are sums of squares, so 1e-30 means off-diagonal elements about 1e-15 the size of the
    // diagonal.
    if (off <= 1e-30 * diagonal) return;
    for (int p = 0; p < n - 1; ++p)
      for (int q = p + 1; q < n; ++q) {
        const double apq = at(p, q);
        if (apq == 0.0) continue;
        const double theta = (at(q, q) - at(p, p)) / (2.0 * apq);
        // This is the smaller root of t * t + 2 * theta * t - 1 = 0, which keeps the rotation
        // within 45 degrees. Diagonals 1 and 1 with apq 0.5 give theta 0 and t 1, and the rotated
        // diagonals are 0.5 and 1.5.
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (int k = 0; k < n; ++k) {
          const double akp = at(k, p), akq = at(k, q);
          at(k, p) = c * akp - s * akq;
          at(k, q) = s * akp + c * akq;
        }
        for (int k = 0; k < n; ++k) {
          const double apk = at(p, k), aqk = at(q, k);
          at(p, k) = c * apk - s * aqk;
          at(q, k) = s * apk + c * aqk;
        }
      }
  }
}

}  // namespace

bool isPositiveSemiDefinite(const double* m, int n, int ld) {
  auto element = [m, ld](int i, int j) { return m[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * ld]; };
  // The variables with variation, scaled to unit diagonal.
  std::vector<int> kept;
  for (int i = 0; i < n; ++i) {
    const double d = element(i, i);
    if (d < 0.0) return false;
    if (d > 0.0) {
      kept.push_back(i);
      continue;
    }
    // In a semi-definite matrix a squared element is at most the product of its two diagonals, so
    // a zero diagonal forces a zero row; a variable that passes can be left out.
    for (int j = 0; j < n; ++j)
      if (element(i, j) != 0.0) return false;
  }
  const int k = static_cast<int>(kept.size());
  if (k == 0) return true;
  std::vector<double> scale(k);
  for (int i = 0; i < k; ++i) scale[i] = 1.0 / std::sqrt(element(kept[i], kept[i]));
  std::vector<double> a(static_cast<std::size_t>(k) * k);
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < k; ++i)
      a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * k] =
          element(kept[i], kept[j]) * scale[i] * scale[j];
  jacobiEigenvalues(a, k);
  double smallest = a[0], largest = a[0];
  for (int i = 1; i < k; ++i) {
    smallest = std::min(smallest, a[static_cast<std::size_t>(i) * (k + 1)]);
    largest = std::max(largest, a[static_cast<std::size_t>(i) * (k + 1)]);
  }
  // Unit diagonals with 1.2 between them give eigenvalues -0.2 and 2.2; the limit is then -0.0022,
  // so the matrix is refused.
  return smallest >= -semiDefiniteTolerance * largest;
}

}  // namespace engines::exchange
