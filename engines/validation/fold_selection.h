// The choice a search makes on a fold's training records: the best subset
// of each size, by the same criterion, tie rules, forced variables and
// largest size as the search on all the records.
#pragma once

#include <functional>
#include <vector>

#include "engines/allsubsets/all_subsets.h"
#include "engines/rule/linear_rule.h"

namespace engines::validation {

// [s - 1]: the variables (from 1, increasing) of the subset of size s
// chosen; empty when the search has none of that size.
using Selection = std::vector<std::vector<int>>;

// Chooses on the records `training` views (their values at columns 0 to
// p - 1, their groups 0 to G - 1).
using Selector = std::function<Selection(const rule::Records& training)>;

struct HitRateChoice {
  int variables = 0;        // p
  int groups = 2;           // G
  std::vector<int> forced;  // from 1
  int maxSize = 0;          // 0: every size
  int threads = 1;
  // Proportional priors are the training records' group shares.
  rule::PriorKind priors = rule::PriorKind::equal;
  std::vector<double> given;
};

// The most leave-one-out hits on the training records (engines/hitrate_groups).
Selector byHitRate(const HitRateChoice& choice);

struct LambdaChoice {
  int variables = 0;
  int groups = 2;
  allsubsets::RankingOptions options;  // its bestPerSize is taken as 1
  bool bound = false;                  // branch and bound rather than the visit of every subset: the same lists
};

// The smallest Wilks' lambda on the training records (engines/allsubsets
// or engines/bound).
Selector byLambda(const LambdaChoice& choice);

}  // namespace engines::validation
