// How the enumeration numbers the variables, and when it counts one as
// dependent on those swept before it.  The exact ratios of the branch and
// bound number and judge them the same way, so that each ratio they compute
// is the enumeration's to the bit.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/sscp/sscp.h"

namespace engines::allsubsets {

// [k-1]: the variable numbered k.  The free variables come first, then the
// forced ones, each in their own order.
std::vector<int> freeFirst(int order, std::uint64_t forced);

// [k-1]: the residual sum of squares of the variable numbered k, within
// groups and in total, at or below which it counts as dependent: the
// tolerance times its own sum of squares, and never for a variable that has
// no variation (constant within groups, or throughout) or none left.
struct PivotLimits {
  std::vector<double> within, total;
};
PivotLimits pivotLimits(const sscp::SscpMatrices& matrices, const std::vector<int>& original, double tolerance);

// W and T with each variable's rows and columns multiplied by the power of
// two nearest to 1 / sqrt of its total sum of squares (the same power in
// both, so that every ratio of a residual within groups to one in total is
// unchanged to the bit): the sweeps then never meet multipliers or
// products beyond the range of their numbers, whatever the variables'
// units, and in that range every result is the unscaled one scaled
// exactly.
sscp::SscpMatrices equilibrated(const sscp::SscpMatrices& matrices);

}  // namespace engines::allsubsets
