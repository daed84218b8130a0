// predsel classify: new records classified by a stored rule.
#pragma once

#include "predsel/requests.h"

namespace predsel {

// Classifies the records and writes each one's assigned group and
// posteriors (and the report, if asked); returns the exit status.  A model
// that cannot be used, bad data and usage errors leave as CommandErrors.
int runClassify(const ClassifyRequest& request);

}  // namespace predsel
