// predsel hitrate: every subset ranked by its leave-one-out hit rate, for
// any number of groups.
#pragma once

#include "predsel/commands/hitrate_search.h"
#include "predsel/requests.h"

namespace predsel {

// Runs the search (hitrate_search) and writes its reports; returns the
// exit status.  Bad data and usage errors leave as CommandErrors.  With a
// runner, the shares are evaluated where it says.
int runHitRate(const HitRateRequest& request);
int runHitRate(const HitRateRequest& request, HitRateSearchRunner& runner);

}  // namespace predsel
