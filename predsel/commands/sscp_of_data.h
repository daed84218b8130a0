// The within-groups and total SSCP matrices of a grouped data set.
#pragma once

#include <vector>

#include "engines/sscp/sscp.h"
#include "predsel/commands/search_data.h"
#include "predsel/input/grouped_data.h"

namespace predsel {

// Every record in order, into the sums of its group.  A variable whose
// sum of squares leaves the range of 64-bit numbers is a data error.
engines::sscp::SscpMatrices sscpOf(const SearchData& data);
engines::sscp::SscpMatrices sscpOf(const GroupedData& data);

// The whole matrix, n by n, column by column: the layout the searches and
// the reports take W and T in.
std::vector<double> columnMajor(const engines::sscp::PackedSymmetric& matrix);

// A subset is linearly dependent when some member's residual sum of squares
// given the other members, within groups or in total, is at or below this
// fraction of its own: singular to working precision.  The sums and sweeps
// in double precision leave residuals of about 1e-16 of a variable's own
// where the variables are exactly dependent, and the U ratio of a subset
// above the tolerance keeps at least a digit.  The U ratios of allsubsets
// and the exact best subsets of exchange judge dependence alike.
constexpr double dependenceTolerance = 1e-10;

}  // namespace predsel
