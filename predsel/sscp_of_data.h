// The within-groups and total SSCP matrices of a grouped data set.
#pragma once

#include "allusets/engine/sscp.h"
#include "predsel/grouped_data.h"

namespace predsel {

// Every record in file order, into the sums of its group.
allusets::engine::SscpMatrices sscpOf(const GroupedData& data);

}  // namespace predsel
