// The classic program's enumeration: every non-empty subset's U ratio with
// the program's 32-bit arithmetic, and the ten smallest of each subset size,
// by the all-subsets engine with the program's own options.
#pragma once

#include "allusets/input.h"
#include "engines/allsubsets/all_subsets.h"

namespace allusets {

inline constexpr int listLength = 10;

// Residuals are formed with 32-bit multipliers, each of which leaves a
// rounding of about 6e-8 of the diagonal it sweeps; over up to nineteen
// sweeps that noise approaches 1e-6, so a residual at or below 1e-6 of the
// variable's own sum of squares carries no reliable digit of U.
inline constexpr double dependenceTolerance = 1.0e-6;

inline constexpr int dependentSetCapacity = 20;

using EnumerationResult = engines::allsubsets::Ranking<float>;

// The options of the classic program's enumeration: ten per size, every
// size, no forced variables, one thread.
engines::allsubsets::RankingOptions classicOptions();

// Every visit, on the matrices of the input; writes nothing.
void enumerateAllSubsets(const GroupedInput& input, EnumerationResult& result);

}  // namespace allusets
