// predsel allsubsets: Wilks' lambda of all subsets, the best of each size.
#pragma once

#include "predsel/requests.h"

namespace predsel {

int runAllSubsets(const AllSubsetsRequest& request);

}  // namespace predsel
