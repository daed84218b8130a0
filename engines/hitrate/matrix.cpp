#include "engines/hitrate/matrix.h"

#include <cmath>
#include <utility>

#include "engines/numeric/power_of_two.h"

namespace engines::hitrate {

namespace {

inline double& element(double* a, int i, int j, int ld) { return a[(i - 1) + ld * (j - 1)]; }
inline double element(const double* a, int i, int j, int ld) { return a[(i - 1) + ld * (j - 1)]; }

double columnLength(const double* a, int j, int n, int ld) {
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) sum = sum + element(a, i, j, ld) * element(a, i, j, ld);
  return std::sqrt(sum);
}

}  // namespace

void multiplyTransposed(const double* x, const double* a, double* y, int n, int ld) {
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) sum = sum + element(a, j, i, ld) * x[j - 1];
    y[i - 1] = sum;
  }
}

void multiply(const double* a, const double* x, double* y, int n, int ld) {
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) sum = sum + element(a, i, j, ld) * x[j - 1];
    y[i - 1] = sum;
  }
}

float dotProduct(const double* y, const double* x, int n, int /*ld*/) {
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) sum = sum + y[i - 1] * x[i - 1];
  return static_cast<float>(sum);
}

namespace {

// orthogonaliseColumns, with columns at or below zeroBelow times the
// longest counting as zero.
InversionStatus orthogonalise(double* a, double* sv, int n, int ld, std::int32_t* pairsVisited, double zeroBelow) {
  // The length of every column, kept current through the rotations: a pair
  // is judged orthogonal relative to its own two lengths, so that short
  // columns (the small eigenvalues of a matrix near singular) are
  // orthogonalised as accurately as long ones.
  double length[maximumOrder];
  double s = 0.0;
  for (int j = 1; j <= n; ++j) {
    length[j - 1] = columnLength(a, j, n, ld);
    s = s + length[j - 1] * length[j - 1];
  }

  const int full = n * (n - 1) / 2;
  int remaining = full;
  // A single column is orthogonal to nothing; it only needs its length.
  bool converged = n < 2;
  std::int32_t visited = 0;
  // An all-zero matrix has nothing but zero singular values.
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
        if (std::fabs(alpha) <= 2.0 * orthogonality * length[p - 1] * length[q - 1] && diff >= 0.0) {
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
          length[p - 1] = columnLength(a, p, n, ld);
          length[q - 1] = columnLength(a, q, n, ld);
          remaining = full;
        }
        // Convergence ends the iteration at once, even in mid-sweep.
        if (converged) break;
      }
    }
  }
  if (pairsVisited) *pairsVisited = visited;
  if (!converged) return InversionStatus::noConvergence;

  for (int j = 1; j <= n; ++j) sv[j - 1] = length[j - 1];
  double longest = 0.0;
  for (int j = 1; j <= n; ++j) longest = std::fmax(longest, sv[j - 1]);
  for (int j = 1; j <= n; ++j)
    if (!(sv[j - 1] > longest * zeroBelow)) return InversionStatus::singular;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) element(a, i, j, ld) = element(a, i, j, ld) / sv[j - 1];
  return InversionStatus::ok;
}

}  // namespace

InversionStatus orthogonaliseColumns(double* a, double* sv, int n, int ld, std::int32_t* pairsVisited) {
  // A column shorter than relativeZero of the longest is zero to working
  // precision: an exactly collinear set of variables ends so, rounding
  // keeping it just above 0.
  return orthogonalise(a, sv, n, ld, pairsVisited, relativeZero);
}

namespace {

// a(i, j) times f(i) f(j), powers of two: exact, and for a symmetric
// positive definite matrix never outside the range of a double.
void scaleSymmetric(double* a, int n, int ld, const double* f) {
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) element(a, i, j, ld) = element(a, i, j, ld) * f[i - 1] * f[j - 1];
}

InversionStatus invertEquilibrated(double* a, double* ainv, double* sv, double* work, int n, int ld);

// Whether the matrix `original` (leading dimension maximumOrder) is
// singular to working precision: the smallest eigenvalue of its
// correlation matrix (the matrix scaled to a unit diagonal, whose
// eigenvalues do not depend on the units of the variables) at most
// relativeZero of the largest.  `scaled` holds the eigenvalues of D a D,
// whose diagonal lies in [0.5, 2): its eigenvalues and the correlation
// matrix's differ by factors of at most 2 either way, so their ratio
// decides alone unless it lies within a factor of 4 of relativeZero; only
// then are the correlation matrix's own eigenvalues computed.
bool singularCorrelation(const double* original, int n, const double* scaled) {
  double smallest = scaled[0], largest = scaled[0];
  for (int j = 1; j < n; ++j) {
    smallest = std::fmin(smallest, scaled[j]);
    largest = std::fmax(largest, scaled[j]);
  }
  if (smallest > 4.0 * relativeZero * largest) return false;
  if (!(smallest > 0.25 * relativeZero * largest)) return true;
  double correlation[maximumOrder * maximumOrder];
  double root[maximumOrder];
  for (int i = 0; i < n; ++i) root[i] = std::sqrt(original[i * (maximumOrder + 1)]);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) correlation[i + maximumOrder * j] = original[i + maximumOrder * j] / root[i] / root[j];
  double eigenvalues[maximumOrder];
  return orthogonalise(correlation, eigenvalues, n, maximumOrder, nullptr, relativeZero) != InversionStatus::ok;
}

}  // namespace

InversionStatus invertSymmetric(double* a, double* ainv, double* sv, double* work, int n, int ld) {
  if (n == 1) {
    const double inverse = 1.0 / element(a, 1, 1, ld);
    if (!std::isfinite(inverse)) return InversionStatus::singular;
    element(ainv, 1, 1, ld) = inverse;
    element(a, 1, 1, ld) = 1.0;
    return InversionStatus::ok;
  }
  // The iteration's threshold is absolute, so a variable whose variance is
  // far below another's would count as orthogonal to it long before it is.
  // D a D, with D the powers of two that bring the diagonal near 1, is
  // inverted instead and its inverse scaled back: (D a D)^-1 = D^-1 a^-1
  // D^-1, all products exact, so the answer does not depend on the units of
  // the variables.
  double f[maximumOrder] = {};
  for (int i = 1; i <= n; ++i) f[i - 1] = numeric::powerOfTwoScale(element(a, i, i, ld));
  double original[maximumOrder * maximumOrder];
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) original[(i - 1) + maximumOrder * (j - 1)] = element(a, i, j, ld);
  scaleSymmetric(a, n, ld, f);
  const InversionStatus status = invertEquilibrated(a, ainv, sv, work, n, ld);
  if (status != InversionStatus::ok) return status;
  if (singularCorrelation(original, n, sv)) return InversionStatus::singular;
  scaleSymmetric(ainv, n, ld, f);
  bool finite = true;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) finite = finite && std::isfinite(element(ainv, i, j, ld));
  // A singular value so small that its reciprocal overflows is as good as zero.
  return finite ? InversionStatus::ok : InversionStatus::singular;
}

namespace {

InversionStatus invertEquilibrated(double* a, double* ainv, double* sv, double* work, int n, int ld) {
  // Only clear cases are singular here; singularCorrelation decides the rest.
  const InversionStatus status = orthogonalise(a, sv, n, ld, nullptr, 0.25 * relativeZero);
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
  return finite ? InversionStatus::ok : InversionStatus::singular;
}

}  // namespace

}  // namespace engines::hitrate
