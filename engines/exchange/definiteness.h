// Whether a symmetric matrix can be a matrix of sums of squares and
// cross-products: positive semi-definite, judged on its unit-diagonal form
// so that the units of the variables do not enter.
#pragma once

namespace engines::exchange {

// An eigenvalue of the unit-diagonal form below -semiDefiniteTolerance times
// its largest eigenvalue is negative beyond rounding.  Matrices given as
// text keep four to seven significant digits, and rounding a singular SSCP
// matrix to them (H has rank at most its degrees of freedom, nearly always
// below the number of variables) moves its zero eigenvalues by up to about
// 1e-4 of the largest, in either direction.  What a looser test lets pass
// still meets the search's own stop on a matrix that is not positive
// definite.
inline constexpr double semiDefiniteTolerance = 1e-3;

// True when the symmetric n by n matrix m (column-major, leading dimension
// ld, n at most 200) has no eigenvalue negative beyond rounding.  A variable
// with a zero diagonal element must have a zero row; one with a negative
// diagonal element makes the matrix indefinite.  Exact or near dependences
// (eigenvalues near 0) pass: the search skips dependent variables.
bool isPositiveSemiDefinite(const double* m, int n, int ld);

}  // namespace engines::exchange
