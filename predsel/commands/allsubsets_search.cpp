/*
 * Plans and runs the search for the subsets of smallest Wilks' lambda. planAllSubsets checks the
 * data and options, throws a usage error for what cannot be done, and fixes sizes, threads and
 * method in a plan. searchAllSubsets follows that plan without checking it again: it builds W and
 * T and hands them to the exhaustive or the bound engine, both with the options rankingOptionsOf
 * makes. Sizes in the plan count the forced variables.
 */
#include "predsel/commands/allsubsets_search.h"

#include <algorithm>

#include "engines/bound/bound.h"
#include "engines/sscp/sscp.h"
#include "predsel/command_error.h"
#include "predsel/commands/listed_subsets.h"
#include "predsel/commands/sscp_of_data.h"
#include "predsel/input/variable_numbers.h"

namespace predsel {

namespace {

// The most subsets an exhaustive visit is asked to make (about a minute and
// a half on one core).
constexpr double largestVisit = 0x1p32;

// Subsets of the free variables up to the size left after the forced ones.
double subsetsToVisit(int free, int freeSize) {
  // Each binomial coefficient follows from the one before, and the empty choice is taken off at
  // the end: 4 free variables up to size 2 give 1 + 4 + 6 - 1 = 10. A double keeps the count from
  // overflowing with many variables.
  double total = 0, choose = 1;
  for (int k = 0; k <= std::min(free, freeSize); ++k) {
    if (k > 0) choose = choose * (free - k + 1) / k;
    total += choose;
  }
  return total - 1;
}

void checkSizes(AllSubsetsPlan& plan, const AllSubsetsOptions& options, int p) {
  plan.maxSize = options.maxSize == 0 ? p : std::min(options.maxSize, p);
  if (static_cast<int>(plan.forced.size()) > plan.maxSize)
    throw CommandError::usage("more forced variables than --max-size allows");
  // No subset can be smaller than the forced set it holds: 10 variables with 3 forced and default
  // sizes give 3 to 10. The forced set already fits maxSize, so the next test can fail only
  // through --min-size.
  plan.minSize = std::max(options.minSize, static_cast<int>(plan.forced.size()));
  if (plan.minSize > plan.maxSize)
    throw CommandError::usage("--min-size " + std::to_string(options.minSize) + " is above the largest size, " +
                              std::to_string(plan.maxSize));
  std::uint64_t listed = 0;
  // The forced variables are in every subset, so they are taken off both the variables to choose
  // from and the size.
  for (int s = plan.minSize; s <= plan.maxSize; ++s)
    listed += subsetsOfSize(p - static_cast<int>(plan.forced.size()), s - static_cast<int>(plan.forced.size()),
                            static_cast<std::uint64_t>(options.best));
  checkListedSubsets(listed, "--best " + std::to_string(options.best));
}

void chooseMethod(AllSubsetsPlan& plan, const AllSubsetsOptions& options, int p) {
  const int free = p - static_cast<int>(plan.forced.size());
  plan.visits = subsetsToVisit(free, plan.maxSize - static_cast<int>(plan.forced.size()));
  // About 20 nanoseconds a visit on one core: the exhaustive visit while it
  // takes at most a second or so, the bound beyond.
  plan.exhaustiveSeconds = plan.visits * 20e-9 / plan.threads;
  // On one thread, 25 free variables of any size make about 33.6 million visits, or 0.67 seconds,
  // and auto stays exhaustive; 26 take 1.34 seconds and go to the bound.
  plan.bound = options.method == "bound" || (options.method == "auto" && plan.exhaustiveSeconds > 1.0);
  if (!plan.bound && plan.visits > largestVisit)
    throw CommandError::usage("an exhaustive visit of " + std::to_string(static_cast<unsigned long long>(plan.visits)) +
                              " subsets is too long; use --method bound, bound the size with --max-size, or choose "
                              "fewer with --vars");
}

}  // namespace

AllSubsetsPlan planAllSubsets(const SearchData& d, const AllSubsetsOptions& options, const NoticeSink& notices) {
  checkTwoGroups(d);
  notices(singleRecordGroups(d));
  const int p = static_cast<int>(d.variableCount());
  if (p > engines::allsubsets::largestRanking)
    throw CommandError::usage("at most " + std::to_string(engines::allsubsets::largestRanking) + " predictors, and " +
                              std::to_string(p) + " are chosen; see --vars");
  if (options.method != "auto" && options.method != "exhaustive" && options.method != "bound")
    throw CommandError::usage("--method: " + options.method + " is none of auto, exhaustive, bound");
  AllSubsetsPlan plan;
  plan.variables = d.variables;
  plan.forced = variableNumbers(d.variables, options.forced, "--forced");
  // checkSizes counts these and the reports list them, in increasing order as the plan promises.
  std::sort(plan.forced.begin(), plan.forced.end());
  plan.best = options.best;
  plan.threads = threadsOf(options.threads);
  // The order matters: checkSizes needs the forced variables, and chooseMethod needs the maxSize
  // it sets and divides by the threads.
  checkSizes(plan, options, p);
  chooseMethod(plan, options, p);
  return plan;
}

engines::allsubsets::RankingOptions rankingOptionsOf(const AllSubsetsPlan& plan) {
  engines::allsubsets::RankingOptions options;
  options.bestPerSize = plan.best;
  options.minSize = plan.minSize;
  options.maxSize = plan.maxSize;
  // Variable v is bit v - 1, so variables 1 and 3 give 5. The one is 64 bits wide because shifting
  // an int would overflow for high numbers.
  for (int v : plan.forced) options.forced |= std::uint64_t{1} << (v - 1);
  options.dependenceTolerance = dependenceTolerance;
  options.threads = plan.threads;
  return options;
}

AllSubsetsResult searchAllSubsets(const SearchData& d, const AllSubsetsPlan& plan,
                                  const engines::allsubsets::Progress& progress) {
  AllSubsetsResult result;
  result.plan = plan;
  const engines::sscp::SscpMatrices matrices = sscpOf(d);
  // Kept with the result because the report estimates the error of each lambda from them.
  result.within = columnMajor(matrices.within);
  result.total = columnMajor(matrices.total);
  const engines::allsubsets::RankingOptions options = rankingOptionsOf(plan);
  if (plan.bound) {
    result.ranking = engines::bound::rankByBound(matrices, options, progress);
  } else {
    result.ranking = engines::allsubsets::rankAllSubsets<double>(matrices, options, progress);
    result.evaluated = result.ranking.visited;
  }
  return result;
}

}  // namespace predsel
