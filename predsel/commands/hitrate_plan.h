// What a hit-rate search is asked, made ready before it starts: the
// --priors text read for the groups, the forced variables found by name,
// the tables' sizes and the search itself checked, and what the data's
// dependent variables will leave out.  predsel hitrate and the bindings
// plan alike, so that they refuse the same and note the same.
#pragma once

#include <string>
#include <vector>

#include "predsel/commands/group_priors.h"
#include "predsel/commands/hitrate_search.h"
#include "predsel/commands/search_data.h"
#include "predsel/input/grouped_data.h"

namespace predsel {

struct HitRateOptions {
  std::vector<std::string> forced;  // by name
  std::string priors;               // as --priors gives them; empty: equal, by default
  int best = 10;
  int bestPerSize = 5;
  int maxSize = 0;  // 0: every size
  int threads = 0;  // 0: every core
};

// The settings of the search; an unknown or repeated forced variable is a
// usage error.
HitRateSettings hitRateSettingsOf(const HitRateOptions& options, const GroupedData& d, const GroupPriors& priors);

// The overall table and each size's table hold at most what they are asked
// for, or every subset there is: a usage error beyond mostListedSubsets.
void checkListedHitRates(const HitRateOptions& options, int p, const std::vector<int>& forced);

// The notices of the variables whose subsets the search leaves out, their
// covariance matrix singular.
std::vector<std::string> hitRateDependenceNotices(const GroupedData& d);

struct HitRatePlan {
  GroupPriors priors;
  HitRateSettings settings;
};

// All of it in the command's order: priors, settings, the tables' sizes,
// checkHitRateSearch, then the notices.
HitRatePlan planHitRates(const GroupedData& d, const HitRateOptions& options, const NoticeSink& notices);

}  // namespace predsel
