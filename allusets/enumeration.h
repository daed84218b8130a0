// The classic program's enumeration and report: every non-empty subset's U
// ratio with the program's 32-bit arithmetic, the ten smallest of each
// subset size, and the report of them.
#pragma once

#include <cstdint>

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

// The page-eject record on the report, then every visit.
void enumerateAllSubsets(const GroupedInput& input, EnumerationResult& result);

// The lists, size by size, on the report; then, when some subsets have no U
// ratio, the sets of dependent variables that explain why (and a line on the
// console pointing there).
void writeUratioReport(int p, const EnumerationResult& result);

}  // namespace allusets
