// The picture of predsel rule --plot, from the analysis the reports show.
#pragma once

#include "predsel/commands/rule_analysis.h"
#include "predsel/pictures/plot_canonical.h"

namespace predsel {

CanonicalPicture canonicalPicture(const RuleAnalysis& a);

}  // namespace predsel
