// Symmetric matrix kernels: products, a single-precision dot product, and
// inversion through one-sided Jacobi orthogonalisation.  Pure routines on
// caller-owned arrays: order n and leading dimension ld passed explicitly,
// elements numbered from 1 and stored column-major, (i, j) at
// (i-1) + ld (j-1).  The order is at most maximumOrder.
#pragma once

#include <cstdint>

namespace engines::hitrate {

// The largest subset the hit-rate evaluation inverts a covariance matrix of.
inline constexpr int maximumOrder = 32;

inline double& at(double* a, int i, int j, int ld) { return a[(i - 1) + ld * (j - 1)]; }
inline double at(const double* a, int i, int j, int ld) { return a[(i - 1) + ld * (j - 1)]; }

// How an orthogonalisation or an inversion ended.  Only `ok` leaves defined
// results; the other two leave the outputs unspecified.
enum class InversionStatus : std::uint8_t {
  ok,
  singular,       // a singular value is zero, or its reciprocal is not finite
  noConvergence,  // maximumSweeps sweeps without convergence (NaN input, for one)
};

// Two columns count as orthogonal when their inner product is at most this
// fraction of the product of their lengths.
inline constexpr double orthogonality = 1.0e-10;

// A singular value at or below this fraction of the largest counts as zero.
// invertSymmetric judges by the eigenvalues of the matrix's correlation
// matrix (the matrix scaled to a unit diagonal), which do not depend on the
// units of the variables: the rotations give them to about 1e-15 of the
// largest, so below 1e-13 the matrix is singular to working precision.
inline constexpr double relativeZero = 1.0e-13;

// Far more sweeps than a covariance matrix of order 14 ever needs; the cap
// only keeps input that cannot converge from hanging the run.
inline constexpr int maximumSweeps = 100;

// y(i) = sum over j of a(j, i) x(j): column i of a with x.  Each sum starts at
// 0 and runs in increasing j.
void multiplyTransposed(const double* x, const double* a, double* y, int n, int ld);

// y(i) = sum over j of a(i, j) x(j): row i of a with x, in increasing j.
void multiply(const double* a, const double* x, double* y, int n, int ld);

// The sum over i of y(i) x(i), accumulated in double in increasing i, then
// rounded to single precision.  ld is accepted for the common calling style.
float dotProduct(const double* y, const double* x, int n, int ld);

// One-sided Jacobi: rotates the columns of a in pairs until every pair is
// orthogonal relative to its two lengths (orthogonality) and the columns
// stand longest first, then puts the column lengths in sv(1..n) and
// normalises the columns.  For a symmetric positive definite a the columns
// end as its eigenvectors and sv as its eigenvalues, largest first.  A
// column length at or below relativeZero times the longest (zero to working
// precision) is reported instead of divided by.  `pairsVisited`, when given,
// receives the number of column pairs examined.
InversionStatus orthogonaliseColumns(double* a, double* sv, int n, int ld, std::int32_t* pairsVisited = nullptr);

// ainv = the inverse of the symmetric positive definite a.  For n >= 2 the
// matrix is first scaled to a diagonal near 1 by powers of two, D a D, and
// ainv = D U diag(1/sv) U^T D with U and sv the eigenvectors and eigenvalues
// of D a D: a is left holding U, sv the eigenvalues of D a D and work
// U diag(1/sv).  The scaling is exact, so the inverse does not depend on the
// units of the variables.  The matrix is singular when its correlation
// matrix's smallest eigenvalue is at most relativeZero of its largest.  For
// n = 1, ainv = 1/a(1,1) and a(1,1) becomes 1.
InversionStatus invertSymmetric(double* a, double* ainv, double* sv, double* work, int n, int ld);

}  // namespace engines::hitrate
