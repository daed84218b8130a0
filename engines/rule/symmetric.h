// Dense symmetric matrix kernels of the rule: the Cholesky factor, the two
// triangular solves, and the eigenvalues and eigenvectors by cyclic Jacobi
// rotations.  Pure routines on caller-owned arrays: a matrix of order n is
// held row by row, element (i, j) at a[i * n + j], rows and columns from 0.
#pragma once

namespace engines::rule {

// The lower triangular factor L of the symmetric positive definite a, a =
// L L', in `lower` (its upper triangle set to 0).  False, with `lower`
// unspecified, when a pivot is not positive and finite: a is not positive
// definite to working precision.
bool choleskyFactor(const double* a, double* lower, int n);

// b := L^-1 b, by forward substitution.
void solveLower(const double* lower, double* b, int n);

// b := L'^-1 b, by back substitution.
void solveLowerTransposed(const double* lower, double* b, int n);

// Sweeps of rotations that any symmetric matrix of a few hundred rows
// settles in by far; the cap keeps input that cannot settle (NaN) from
// hanging the run.
inline constexpr int maximumSweeps = 100;

// The eigenvalues of the symmetric a in `values`, largest first, and the
// eigenvectors as the columns of `vectors` (column k at vectors[i * n + k]),
// each of length 1; a is overwritten.  Equal eigenvalues keep the order of
// the rotated diagonal.  False when the rotations did not settle (NaN or
// infinite elements; the outputs are then unspecified).
bool symmetricEigen(double* a, double* values, double* vectors, int n);

}  // namespace engines::rule
