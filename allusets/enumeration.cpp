/*
 * Passes the input's W and T matrices and fixed options to the all-subsets engine in single
 * precision, and replaces whatever the caller's result held with its ranking.
 */
#include "allusets/enumeration.h"

namespace allusets {

engines::allsubsets::RankingOptions classicOptions() {
  engines::allsubsets::RankingOptions options;
  options.bestPerSize = listLength;
  options.dependenceTolerance = dependenceTolerance;
  options.dependentSetCapacity = dependentSetCapacity;
  options.threads = 1;
  return options;
}

void enumerateAllSubsets(const GroupedInput& input, EnumerationResult& result) {
  result = engines::allsubsets::rankAllSubsets<float>(input.matrices, classicOptions());
}

}  // namespace allusets
