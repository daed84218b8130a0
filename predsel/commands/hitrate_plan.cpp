/*
 * Turns the options of a hit-rate search into settings it can run with, and refuses those it
 * cannot. In planHitRates each step builds on the one before: the settings take over the priors
 * that were read, and the check of the tables' sizes counts the forced variables the settings
 * found. The dependence notices come last; they are worked out from the pooled within-groups
 * matrix and change nothing in the plan.
 */
#include "predsel/commands/hitrate_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engines/hitrate_groups/singularity.h"
#include "predsel/command_error.h"
#include "predsel/commands/column_dependence.h"
#include "predsel/commands/listed_subsets.h"
#include "predsel/commands/sscp_of_data.h"
#include "predsel/input/variable_numbers.h"

namespace predsel {

namespace {

// The variables whose subsets have a singular covariance matrix, judged on
// the pooled within-groups matrix by the search's own criterion and
// tolerance, so that a notice that subsets are left out is true.
std::vector<DependentVariable> dependentVariables(const GroupedData& d) {
  // The input below holds only a pointer into this vector, so it must stay alive until
  // dependentVariables returns.
  const std::vector<double> within = columnMajor(sscpOf(d).within);
  DependenceInput input;
  input.n = static_cast<int>(d.variableCount());
  input.within = within.data();
  input.constantWithinGroups = constantWithinGroups(d);
  input.constantOverall = constantThroughout(d);
  // Must remain the search's own tolerance: with another one the notices could name variables
  // whose subsets the search keeps, or miss some it leaves out.
  input.tolerance = engines::hitrate_groups::singularShare;
  return dependentVariables(input);
}

}  // namespace

// The overall table and each size's table hold at most what they are asked
// for, or every subset there is.
void checkListedHitRates(const HitRateOptions& request, int p, const std::vector<int>& forced) {
  // With 10 variables, one forced, and at most 3 in a subset, 9 are free and the sizes 1 to 3 have
  // 1, 9 and 36 subsets. Five per size list 1 + 5 + 5 = 11, and the best 10 of all 46 bring the
  // sum to 21.
  const int free = p - static_cast<int>(forced.size());
  const int largest = request.maxSize == 0 ? p : std::min(request.maxSize, p);
  std::uint64_t listed = 0, all = 0;
  // Every subset holds all the forced variables, so no size below their number occurs; the empty
  // subset is not counted either.
  for (int s = std::max<int>(1, static_cast<int>(forced.size())); s <= largest; ++s) {
    const std::uint64_t ofSize = subsetsOfSize(free, s - static_cast<int>(forced.size()), mostListedSubsets + 1);
    all += ofSize;
    listed += std::min<std::uint64_t>(ofSize, static_cast<std::uint64_t>(request.bestPerSize));
  }
  // A subset in both tables counts twice, since it is printed twice.
  listed += std::min<std::uint64_t>(all, static_cast<std::uint64_t>(request.best));
  checkListedSubsets(
      listed, "--best " + std::to_string(request.best) + " and --best-per-size " + std::to_string(request.bestPerSize));
}

HitRateSettings hitRateSettingsOf(const HitRateOptions& request, const GroupedData& d, const GroupPriors& priors) {
  HitRateSettings settings;
  settings.forced = variableNumbers(d.variables, request.forced, "--forced");
  // The order in which --forced names the variables thus makes no difference to the search or the
  // reports.
  std::sort(settings.forced.begin(), settings.forced.end());
  settings.maxSize = request.maxSize;
  settings.best = request.best;
  settings.bestPerSize = request.bestPerSize;
  settings.threads = threadsOf(request.threads);
  settings.priors = priors.kind;
  // Empty unless the priors were listed one by one; the kind says whether to read them.
  settings.givenPriors = priors.given;
  return settings;
}

std::vector<std::string> hitRateDependenceNotices(const GroupedData& d) {
  return dependenceNotices(dependentVariables(d), d.variables,
                           {"every subset that holds it is left out, its covariance matrix singular",
                            "every subset that holds it is left out, its covariance matrix singular",
                            "every subset that holds all of them is left out"});
}

// The sink is called last, so notices reach it only for a plan that passed every check. It is
// called even when there are none, with an empty list.
HitRatePlan planHitRates(const GroupedData& d, const HitRateOptions& options, const NoticeSink& notices) {
  HitRatePlan plan;
  // The priors must be read first, because the settings copy their kind and values.
  plan.priors = groupPriorsOf(options.priors, d.groupCount());
  plan.settings = hitRateSettingsOf(options, d, plan.priors);
  checkListedHitRates(options, static_cast<int>(d.variableCount()), plan.settings.forced);
  checkHitRateSearch(d, plan.settings);
  notices(hitRateDependenceNotices(d));
  return plan;
}

}  // namespace predsel
