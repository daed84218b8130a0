// The --priors of a command for any number of groups: equal, proportional
// to the group sizes, or one value per group.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engines/rule/linear_rule.h"

namespace predsel {

struct GroupPriors {
  engines::rule::PriorKind kind = engines::rule::PriorKind::equal;
  std::vector<double> given;  // kind given: one per group
  std::string said;           // as the report gives them: "equal", "proportional to the group sizes", "given"
};

// `text` is "equal", "proportional" or `groups` numbers between 0 and 1,
// separated by commas, that sum to 1 (to within 1e-6); anything else is a
// usage error.
GroupPriors groupPriorsOf(const std::string& text, std::size_t groups);

}  // namespace predsel
