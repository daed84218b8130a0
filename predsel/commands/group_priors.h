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
  bool byDefault = false;     // no --priors: equal
};

// `text` is empty (equal, by default), "equal", "proportional" or `groups`
// numbers between 0 and 1, separated by commas, that sum to 1 to the
// rounding of their decimals alone (0.5,0.5000001 is no pair of priors);
// anything else is a usage error.  Every command takes its priors so.
GroupPriors groupPriorsOf(const std::string& text, std::size_t groups);

}  // namespace predsel
