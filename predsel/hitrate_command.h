// predsel hitrate: every subset ranked by its leave-one-out hit rate.
#pragma once

#include "predsel/requests.h"

namespace predsel {

// Runs the search and writes its reports; returns the exit status.  Bad
// data and usage errors leave as InputErrors.
int runHitRate(const HitRateRequest& request);

}  // namespace predsel
