/*
 * Counts subsets through the all-subsets engine and stops a run whose tables would grow too long.
 */
#include "predsel/commands/listed_subsets.h"

#include "engines/allsubsets/all_subsets.h"
#include "predsel/command_error.h"

namespace predsel {

std::uint64_t subsetsOfSize(int n, int k, std::uint64_t cap) { return engines::allsubsets::subsetsOfSize(n, k, cap); }

void checkListedSubsets(std::uint64_t listed, const std::string& asked) {
  // The bound is inclusive: 1000000 listed subsets pass, 1000001 are refused.
  if (listed <= mostListedSubsets) return;
  throw CommandError::usage(asked + " would list " + std::to_string(listed) + " subsets in all, more than the " +
                            std::to_string(mostListedSubsets) + " a run lists; ask for fewer");
}

}  // namespace predsel
