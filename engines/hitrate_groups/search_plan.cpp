/*
 * Gathers in one plan what the walks and the classification read: the subset tree, the data in its
 * variable order, the blocks of subjects and each group's constants. The data are checked before
 * anything else, and the tree is built next because both copies of the data follow its order.
 */
#include "engines/hitrate_groups/search_plan.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engines::hitrate_groups {

SearchPlan planSearch(const GroupedValues& data, const SearchOptions& options) {
  checkGroupedValues(data);
  if (options.bestTotal < 0 || options.bestPerSize < 0 || options.maxSize < 0)
    throw std::invalid_argument("table sizes and the largest size must not be negative");
  SearchPlan plan;
  plan.tree = buildSubsetTree(data.variables, options.forced, options.maxSize);
  plan.data = poolDeviations(data, plan.tree.order.variable);
  plan.refit = refitDataOf(data, plan.tree.order.variable);
  const int groups = data.groups;
  for (int g = 0; g < groups; ++g) {
    const int size = plan.data.groupSize[static_cast<std::size_t>(g)];
    for (int start = 0; start < size; start += subjectsPerBlock) {
      const int members = std::min(subjectsPerBlock, size - start);
      // A block stays within one group, and its lanes are rounded up to whole vectors: 5 members
      // take 8 lanes.
      const int lanes = (members + laneBlock - 1) / laneBlock * laneBlock;
      plan.blocks.push_back(SubjectBlock{g, plan.data.firstSlot[static_cast<std::size_t>(g)] + start, lanes});
      plan.blockLanes = std::max(plan.blockLanes, lanes);
    }
  }
  plan.others.resize(static_cast<std::size_t>(groups));
  plan.otherLogPrior.resize(static_cast<std::size_t>(groups));
  for (int g = 0; g < groups; ++g) {
    plan.logPrior.push_back(std::log(data.priors[static_cast<std::size_t>(g)]));
    const double n = plan.data.groupSize[static_cast<std::size_t>(g)];
    // The check above guarantees n of at least 2, so the divisor is not zero; n = 5 gives 1.25.
    plan.removal.push_back(n / (n - 1.0));
  }
  // A second loop, because it needs the log priors of later groups too.
  for (int g = 0; g < groups; ++g)
    for (int h = 0; h < groups; ++h)
      if (h != g) {
        plan.others[static_cast<std::size_t>(g)].push_back(h);
        plan.otherLogPrior[static_cast<std::size_t>(g)].push_back(plan.logPrior[static_cast<std::size_t>(h)]);
      }
  // Half of N - 1 - G, the pooled degrees of freedom with one subject left out: 13 for 30 subjects
  // in 3 groups. Two subjects per group make it at least 0.5.
  plan.halfK = 0.5 * (data.subjects - 1.0 - groups);
  plan.bestTotal = options.bestTotal;
  plan.bestPerSize = options.bestPerSize;
  plan.threads = std::max(1, options.threads);
  plan.vectorLanes = options.vectorLanes;
  return plan;
}

}  // namespace engines::hitrate_groups
