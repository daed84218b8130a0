// Whether a symmetric matrix can be a matrix of sums of squares and
// cross-products: positive semi-definite, judged on its unit-diagonal form
// so that the units of the variables do not enter.
#pragma once

namespace lambdsel::engine {

// An eigenvalue of the unit-diagonal form below -semiDefiniteTolerance times
// its largest eigenvalue is negative beyond rounding: matrices given as text
// keep six or seven significant digits, and rounding an exactly singular
// SSCP matrix to them moves its zero eigenvalues by about 1e-7 of the
// largest, in either direction.
inline constexpr double semiDefiniteTolerance = 1e-6;

// True when the symmetric n by n matrix m (column-major, leading dimension
// ld, n at most 200) has no eigenvalue negative beyond rounding.  A variable
// with a zero diagonal element must have a zero row; one with a negative
// diagonal element makes the matrix indefinite.  Exact or near dependences
// (eigenvalues near 0) pass: the search skips dependent variables.
bool isPositiveSemiDefinite(const double* m, int n, int ld);

}  // namespace lambdsel::engine
