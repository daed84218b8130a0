// predsel rule: the linear discriminant rule of one subset.
#pragma once

#include "predsel/requests.h"

namespace predsel {

// Fits the rule and writes its report, tables, subjects, model and
// picture; returns the exit status.  Bad data and usage errors leave as
// CommandErrors.
int runRule(const RuleRequest& request);

}  // namespace predsel
