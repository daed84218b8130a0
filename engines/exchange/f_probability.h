// The probability of an F ratio greater than the one reported, from normal
// approximations of the F distribution.
#pragma once

namespace engines::exchange {

// P(F' > f) for F' with df1 and df2 degrees of freedom, as a 32-bit float:
// the exact form for one and one degrees of freedom, a normal approximation
// for Student's t when exactly one of them is 1, and one for F otherwise.
// At the ends of the range, where the approximations have no value, the
// exact limits are returned: 1 for f = 0 (or so near 0 that the
// approximation would only show rounding), 0 for an infinite f (or one so
// large), and a value that is not a number for an f that is not one.
float fRatioTailProbability(double f, double df1, double df2);

// P(Z > z) for a standard normal Z, by a fifth-degree rational approximation
// (absolute error below 7.5E-8).
double normalUpperTail(double z);

}  // namespace engines::exchange
