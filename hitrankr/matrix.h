// Fixed-size symmetric matrix kernels: products, a single-precision dot
// product, and inversion through one-sided Jacobi orthogonalisation.  Pure
// routines on caller-owned arrays: order n and leading dimension ld passed
// explicitly, elements numbered from 1 and stored column-major.
#pragma once

#include "hitrankr/settings.h"

namespace hitrankr {

using Matrix15 = double[variableSlots * variableSlots];  // (i, j) at (i-1) + ld*(j-1), ld = 15
using Vector15 = double[variableSlots];

inline double& at(Matrix15& a, int i, int j, int ld = variableSlots) { return a[(i - 1) + ld * (j - 1)]; }
inline double at(const Matrix15& a, int i, int j, int ld = variableSlots) { return a[(i - 1) + ld * (j - 1)]; }

// (The kernels are declared below by the matrix routines' author.)

}  // namespace hitrankr
