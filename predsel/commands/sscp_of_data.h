// The within-groups and total SSCP matrices of a grouped data set.
#pragma once

#include "engines/sscp/sscp.h"
#include "predsel/input/grouped_data.h"

namespace predsel {

// Every record in file order, into the sums of its group.  A variable whose
// sum of squares leaves the range of 64-bit numbers is a data error.
engines::sscp::SscpMatrices sscpOf(const GroupedData& data);

// A residual sum of squares at or below this fraction of the variable's own
// leaves it no variation of its own: it is a linear combination of the
// others (in double precision a few sweeps leave far less noise than this).
// The U ratios of allsubsets and the exact best subsets of exchange judge
// dependence alike.
constexpr double dependenceTolerance = 1e-10;

}  // namespace predsel
