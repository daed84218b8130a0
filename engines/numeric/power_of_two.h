// The power of two that brings a positive variance or sum of squares near 1,
// shared by every engine that scales its variables before a factor or an
// inversion: scaling by powers of two is exact, so what follows does not
// depend on the units of the variables.
#pragma once

#include <cmath>

namespace engines::numeric {

// The power of two nearest to 1/sqrt(v) for a positive finite v: scaling a
// row and a column by it (or a variable, for a sum of squares) brings v into
// [0.5, 2).  The exponent is halved towards minus infinity, so that a
// variable measured in units 2^k times larger gets a scale 2^-k times the
// other's, exactly.  Any other v gives 1: its variable is constant, or its
// subset singular anyway.  For a double or a long double v.
template <class Real>
double powerOfTwoScale(Real v) {
  if (!(v > Real(0)) || !std::isfinite(v)) return 1.0;
  int exponent = 0;
  std::frexp(v, &exponent);
  return std::ldexp(1.0, -((exponent - (exponent < 0 ? 1 : 0)) / 2));
}

}  // namespace engines::numeric
