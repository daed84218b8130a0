#include "hitrankr/matrix.h"

#include <cmath>
#include <utility>

namespace hitrankr {

namespace {

inline double& element(Matrix15& a, int i, int j, int ld) { return a[(i - 1) + ld * (j - 1)]; }
inline double element(const Matrix15& a, int i, int j, int ld) { return a[(i - 1) + ld * (j - 1)]; }

}  // namespace

void multiplyTransposed(const Vector15& x, const Matrix15& a, Vector15& y, std::int16_t n, std::int16_t ld) {
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) sum = sum + element(a, j, i, ld) * x[j - 1];
    y[i - 1] = sum;
  }
}

void multiply(const Matrix15& a, const Vector15& x, Vector15& y, std::int16_t n, std::int16_t ld) {
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) sum = sum + element(a, i, j, ld) * x[j - 1];
    y[i - 1] = sum;
  }
}

float dotProduct(const Vector15& y, const Vector15& x, std::int16_t n, std::int16_t /*ld*/) {
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) sum = sum + y[i - 1] * x[i - 1];
  return static_cast<float>(sum);
}

InversionStatus orthogonaliseColumns(Matrix15& a, Vector15& sv, std::int16_t n, std::int16_t ld,
                                     std::int32_t* pairsVisited) {
  double s = 0.0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) s = s + element(a, i, j, ld) * element(a, i, j, ld);
  const double tol = s * 1.0e-10 / n;

  const int full = n * (n - 1) / 2;
  int remaining = full;
  // A single column is orthogonal to nothing; it only needs its length.
  bool converged = n < 2;
  std::int32_t visited = 0;
  // An all-zero matrix has nothing but zero singular values, and its zero
  // threshold would make every pair rotate by an undefined angle.
  if (s == 0.0) {
    for (int j = 1; j <= n; ++j) sv[j - 1] = 0.0;
    if (pairsVisited) *pairsVisited = 0;
    return InversionStatus::singular;
  }

  for (int sweep = 1; sweep <= maximumSweeps && !converged; ++sweep) {
    for (int p = 1; p <= n - 1 && !converged; ++p) {
      for (int q = p + 1; q <= n; ++q) {
        ++visited;
        double dot = 0.0;
        double diff = 0.0;
        for (int i = 1; i <= n; ++i) {
          const double u = element(a, i, p, ld);
          const double v = element(a, i, q, ld);
          dot = dot + u * v;
          diff = diff + (u + v) * (u - v);
        }
        const double alpha = 2.0 * dot;
        if (std::fabs(alpha) < tol && diff >= 0.0) {
          remaining = remaining - 1;
          if (remaining <= 0) converged = true;
        } else {
          const double ra = std::fabs(alpha);
          const double rd = std::fabs(diff);
          double c2;
          double s2;
          if (ra <= rd) {
            const double t = ra / rd;
            c2 = 1.0 / std::sqrt(1.0 + t * t);
            s2 = t * c2;
          } else {
            const double t = rd / ra;
            s2 = 1.0 / std::sqrt(1.0 + t * t);
            c2 = t * s2;
          }
          double c = std::sqrt((1.0 + c2) / 2.0);
          double sn = s2 / (2.0 * c);
          // Exchanging cosine and sine also exchanges the two columns, so the
          // longer one moves to the front.
          if (diff < 0.0) std::swap(c, sn);
          if (alpha < 0.0) sn = -sn;
          for (int i = 1; i <= n; ++i) {
            const double u = element(a, i, p, ld);
            const double v = element(a, i, q, ld);
            element(a, i, p, ld) = c * u + sn * v;
            element(a, i, q, ld) = c * v - sn * u;
          }
          remaining = full;
        }
        // Convergence ends the iteration at once, even in mid-sweep.
        if (converged) break;
      }
    }
  }
  if (pairsVisited) *pairsVisited = visited;
  if (!converged) return InversionStatus::noConvergence;

  for (int j = 1; j <= n; ++j) {
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) sum = sum + element(a, i, j, ld) * element(a, i, j, ld);
    sv[j - 1] = std::sqrt(sum);
  }
  // The iteration leaves a pair's columns orthogonal only to within tol,
  // about 1e-10 of the largest squared length over n: a column shorter than
  // 1e-10 of the longest is zero to within that threshold (an exactly
  // collinear set of variables ends so, rounding keeping it just above 0).
  double longest = 0.0;
  for (int j = 1; j <= n; ++j) longest = std::fmax(longest, sv[j - 1]);
  for (int j = 1; j <= n; ++j)
    if (!(sv[j - 1] > longest * relativeZero)) return InversionStatus::singular;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) element(a, i, j, ld) = element(a, i, j, ld) / sv[j - 1];
  return InversionStatus::ok;
}

namespace {

// The sum of squares of a matrix whose elements lie beyond 2^450 overflows,
// and below 2^-450 it underflows, which would take the iteration's threshold
// with it.  Such a matrix is scaled by a power of two (exact) to elements
// below 1, and its results scaled back; any other matrix is left as it is.
int scalingExponent(const Matrix15& a, std::int16_t n, std::int16_t ld) {
  double largest = 0.0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) largest = std::fmax(largest, std::fabs(element(a, i, j, ld)));
  constexpr double high = 0x1p450;
  constexpr double low = 0x1p-450;
  if (!(largest > high || (largest < low && largest > 0.0))) return 0;
  int exponent = 0;
  std::frexp(largest, &exponent);
  return exponent;
}

void scale(Matrix15& a, std::int16_t n, std::int16_t ld, int exponent) {
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) element(a, i, j, ld) = std::ldexp(element(a, i, j, ld), exponent);
}

}  // namespace

InversionStatus invertSymmetric(Matrix15& a, Matrix15& ainv, Vector15& sv, Matrix15& work, std::int16_t n,
                                std::int16_t ld) {
  if (n >= 2) {
    if (const int exponent = scalingExponent(a, n, ld); exponent != 0) {
      // (2^-e a)^-1 = 2^e a^-1: invert the scaled matrix, then scale back the
      // inverse, the eigenvalues and the scratch product; the eigenvectors
      // are those of a.
      scale(a, n, ld, -exponent);
      const InversionStatus status = invertSymmetric(a, ainv, sv, work, n, ld);
      if (status != InversionStatus::ok) return status;
      scale(ainv, n, ld, -exponent);
      scale(work, n, ld, -exponent);
      for (int j = 1; j <= n; ++j) sv[j - 1] = std::ldexp(sv[j - 1], exponent);
      bool finite = true;
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) finite = finite && std::isfinite(element(ainv, i, j, ld));
      return finite ? InversionStatus::ok : InversionStatus::singular;
    }
  }
  if (n == 1) {
    const double inverse = 1.0 / element(a, 1, 1, ld);
    if (!std::isfinite(inverse)) return InversionStatus::singular;
    element(ainv, 1, 1, ld) = inverse;
    element(a, 1, 1, ld) = 1.0;
    return InversionStatus::ok;
  }
  const InversionStatus status = orthogonaliseColumns(a, sv, n, ld);
  if (status != InversionStatus::ok) return status;

  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) element(work, j, i, ld) = element(a, j, i, ld) / sv[i - 1];
  bool finite = true;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      double sum = 0.0;
      for (int l = 1; l <= n; ++l) sum = sum + element(work, j, l, ld) * element(a, i, l, ld);
      element(ainv, j, i, ld) = sum;
      finite = finite && std::isfinite(sum);
    }
  }
  // A singular value so small that its reciprocal overflows is as good as zero.
  return finite ? InversionStatus::ok : InversionStatus::singular;
}

}  // namespace hitrankr
