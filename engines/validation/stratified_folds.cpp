/*
 * Collects each group's record indices, checks that the plan can be dealt, then for each repeat
 * shuffles the groups and deals them round the folds. All repeats draw from one sequence, so the
 * order of the groups and of the draws is part of the result: changing either changes the folds a
 * seed gives.
 */
#include "engines/validation/stratified_folds.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "engines/validation/fold_sequence.h"

namespace engines::validation {

namespace {

// Each group's records, in the caller's order.
std::vector<std::vector<std::size_t>> membersOfGroups(const int* group, std::size_t records, int groups) {
  std::vector<std::vector<std::size_t>> members(static_cast<std::size_t>(groups));
  for (std::size_t i = 0; i < records; ++i) {
    // Tested before the group is used as an index; the message counts records from 1.
    if (group[i] < 0 || group[i] >= groups)
      throw std::invalid_argument("record " + std::to_string(i + 1) + " has a group out of range");
    members[static_cast<std::size_t>(group[i])].push_back(i);
  }
  return members;
}

void checkPlan(const std::vector<std::vector<std::size_t>>& members, const FoldPlan& plan) {
  if (plan.folds < 2)
    throw std::invalid_argument("at least 2 folds are needed, and " + std::to_string(plan.folds) + " are asked for");
  if (plan.repeats < 1) throw std::invalid_argument("at least 1 repeat is needed");
  // An empty group is refused here too, as `folds` is at least 2 by now. The shuffle relies on
  // that: its m.size() - 1 would wrap round for an empty group.
  for (std::size_t g = 0; g < members.size(); ++g)
    if (members[g].size() < static_cast<std::size_t>(plan.folds))
      throw std::invalid_argument("group " + std::to_string(g + 1) + " has " + std::to_string(members[g].size()) +
                                  " records, fewer than the " + std::to_string(plan.folds) + " folds");
}

}  // namespace

std::vector<std::vector<int>> stratifiedFolds(const int* group, std::size_t records, int groups, const FoldPlan& plan) {
  const std::vector<std::vector<std::size_t>> members = membersOfGroups(group, records, groups);
  checkPlan(members, plan);
  FoldSequence sequence(plan.seed);
  std::vector<std::vector<int>> folds(static_cast<std::size_t>(plan.repeats), std::vector<int>(records, 0));
  for (std::vector<int>& fold : folds) {
    // Runs on from group to group: with 3 folds and groups of 4 and 5 records, the first group
    // goes to 0, 1, 2, 0 and the second to 1, 2, 0, 1, 2, which gives 3 records to each fold.
    std::size_t dealt = 0;
    // Taken by value, so the shuffle leaves `members` in the caller's order for the next repeat.
    for (std::vector<std::size_t> m : members) {
      for (std::size_t k = m.size() - 1; k > 0; --k) std::swap(m[k], m[sequence.below(k + 1)]);
      for (std::size_t i : m) fold[i] = static_cast<int>(dealt++ % static_cast<std::size_t>(plan.folds));
    }
  }
  return folds;
}

}  // namespace engines::validation
