// The variables a search cannot use as they stand: constant ones, and those
// that are linear combinations of others within the groups, named so that
// a user knows why subsets are left out or a search stops.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "predsel/input/grouped_data.h"

namespace predsel {

// Per variable: whether every record holds one value (constantThroughout),
// or every record of each group one value of the group's
// (constantWithinGroups, the first included).
std::vector<char> constantThroughout(const GroupedData& data);
std::vector<char> constantWithinGroups(const GroupedData& data);

struct DependentVariable {
  enum class Kind {
    constant,              // one value in every record
    constantWithinGroups,  // one value in each group, not the same in all
    combination,           // a linear combination of `of` within the groups
  };
  Kind kind = Kind::constant;
  std::size_t variable = 0;     // from 0
  std::vector<std::size_t> of;  // earlier variables, for a combination
};

// The within-groups SSCP matrix W of n variables (column-major, n by n) and,
// when the data say so, which variables are constant within the groups and
// throughout (empty: judged from W and the diagonal of T alone).  A
// variable is a combination of earlier ones when, regressed on those before
// it that are neither constant nor combinations themselves, it keeps at most
// `tolerance` of its own within-groups variation; the earlier variables
// named are those that weigh in that regression, on the variables' own
// scales.
struct DependenceInput {
  int n = 0;
  const double* within = nullptr;
  const double* total = nullptr;
  std::vector<char> constantWithinGroups;
  std::vector<char> constantOverall;
  double tolerance = 1e-10;
};

std::vector<DependentVariable> dependentVariables(const DependenceInput& input);

// What a dependence means for a search, in the notices.
struct DependenceConsequences {
  std::string constant;              // "every subset that holds it is left out"
  std::string constantWithinGroups;  // the same for one value in each group
  std::string combination;           // "every subset that holds all of them is left out"
};

// One notice per dependent variable: what it is, and what follows.
std::vector<std::string> dependenceNotices(const std::vector<DependentVariable>& dependent,
                                           const std::vector<std::string>& names,
                                           const DependenceConsequences& consequences);

}  // namespace predsel
