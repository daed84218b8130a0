// The caller's data for the hit-rate search over any number of groups:
// every subject's values, variable by variable, the group of each subject
// and the groups' prior probabilities.  The search copies what it needs,
// so the arrays need only outlive its construction.
#pragma once

#include <cstddef>
#include <vector>

namespace engines::hitrate_groups {

struct GroupedValues {
  int subjects = 0;   // N
  int variables = 0;  // p
  int groups = 0;     // G, at least 2
  // Subject i's value of variable j (both counted from 0) at
  // values[i + j * leadingDimension].
  const double* values = nullptr;
  std::size_t leadingDimension = 0;  // at least N
  const int* group = nullptr;        // subject i's group, 0 .. G-1
  // Group h's prior probability at [h]: positive and finite.  Only their
  // ratios matter to the classification; the posteriors are normalised.
  std::vector<double> priors;
};

// G priors of 1/G each.
std::vector<double> equalPriors(int groups);

// Each group's share of the subjects.
std::vector<double> proportionalPriors(const GroupedValues& data);

// Each group's number of subjects.
std::vector<int> groupSizes(const GroupedValues& data);

// Throws std::invalid_argument naming the first fault: fewer than two
// groups or no variable, a leading dimension below N, a group number out of
// range, a group of fewer than two subjects (one could not be classified
// without itself), a value that is not finite, priors that are not G
// positive finite numbers.
void checkGroupedValues(const GroupedValues& data);

}  // namespace engines::hitrate_groups
