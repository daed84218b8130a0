// The classification functions of a rule, one linear function of the
// record per group, f_h(x) = c_h' x + k_h with c_h = S^-1 m_h and
// k_h = -1/2 m_h' S^-1 m_h + ln prior_h: a record is assigned to the group
// whose function is largest, and its posterior probabilities are
// proportional to exp(f_h(x)).  They are the rule as the usual statistics
// packages print it; the posteriors themselves are computed from the
// distances to the group means (posteriors), which keeps their digits when
// the values lie far from zero.
#pragma once

#include <vector>

#include "engines/rule/linear_rule.h"

namespace engines::rule {

struct ClassificationFunctions {
  std::vector<double> coefficients;  // G x p: group h, variable j at h * p + j
  std::vector<double> constants;     // G
};

ClassificationFunctions classificationFunctions(const LinearRule& rule);

}  // namespace engines::rule
