// New records classified by a fitted rule: each one's assigned group and
// posterior probabilities.  It reads no file and writes nothing; predsel
// classify renders the result, and the bindings hand it to Python and R.
#pragma once

#include <cstddef>
#include <vector>

#include "engines/rule/linear_rule.h"

namespace predsel {

struct ClassifiedRecords {
  std::vector<int> assigned;       // each record's group, 0 to G - 1
  std::vector<double> posteriors;  // N x G: record i, group h at i * G + h
};

// Record i's values of the rule's predictors at values[i * stride + j].
ClassifiedRecords classifyRecords(const engines::rule::LinearRule& rule, const double* values, std::size_t stride,
                                  std::size_t count);

}  // namespace predsel
