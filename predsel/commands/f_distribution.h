// The exact probability of an F ratio greater than a given one, from a
// well-kept implementation of the F distribution.
#pragma once

namespace predsel {

// P(F' > f) for F' with df1 and df2 degrees of freedom (both positive): 1
// for f <= 0, 0 for an infinite f.
double fTailProbability(double f, double df1, double df2);

}  // namespace predsel
