// How many digits of a computed lambda, F ratio or probability hold, so
// that the text reports print those and no more (the CSV and JSON keep
// every digit of the double).  The estimates follow the rounding errors of
// Cholesky factors and sweeps: of the order of the number of variables
// times the unit roundoff times the condition of the subset's matrices,
// which the trace of the inverse of each matrix scaled to a unit diagonal
// bounds.
#pragma once

#include <string>
#include <vector>

namespace predsel {

// The trace of the inverse of the symmetric matrix `m` (n by n,
// column-major, leading dimension ld) restricted to the variables
// `members` (1-based) and scaled to a unit diagonal: at least the number
// of variables, larger as they are nearer dependent; infinite when the
// restriction is not positive definite.
double unitInverseTrace(const double* m, int ld, const std::vector<int>& members);

// The relative error of Wilks' lambda of k variables whose E and T have
// these traces.
double lambdaError(int k, double traceE, double traceT);

// The relative error of the F ratio for entering a variable into a subset:
// traceE and traceT are those of the subset with the variable (k1 members
// in all).  1 - m is formed from the difference of the two residuals, each
// of which carries its own error, so the error grows as m nears 1.
double fRatioError(int k1, double traceE, double traceT, double fRatio, double df1, double df2);

// The relative error of P(F' > f) when f carries relative error fError.
double tailProbabilityError(double f, double df1, double df2, double fError);

// The digits of a value with that relative error that hold: at least 1, at
// most 15.
int digitsHeld(double relativeError);

// The value with the digits that hold (as %g writes them: trailing zeros
// dropped).
std::string heldDigits(double value, double relativeError);

}  // namespace predsel
