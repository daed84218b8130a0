// The hit rate a selection gives on records it did not see: for each
// repeat and fold, the whole search repeated on the training records (the
// other folds), the linear discriminant rule of each size's chosen subset
// fitted on them (a view of their rows, no copy) and the held-out fold
// classified by it.  The folds run one after another, in order, and each
// search uses the threads it was given, so the result is the same on any
// number of threads.
#pragma once

#include <functional>
#include <vector>

#include "engines/rule/linear_rule.h"
#include "engines/validation/fold_selection.h"
#include "engines/validation/stratified_folds.h"
#include "engines/validation/validated_rates.h"

namespace engines::validation {

struct ValidationRequest {
  rule::Records records;  // every record; its `rows` unused
  int variables = 0;      // p: a record's columns 0 to p - 1
  int groups = 2;         // G
  // The rule's priors; proportional ones are the training records' shares.
  rule::PriorKind priors = rule::PriorKind::equal;
  std::vector<double> given;
  FoldPlan plan;
  int smallestSize = 1;  // the sizes scored
  int largestSize = 1;
};

struct Validation {
  std::vector<std::vector<int>> folds;  // [r][i]: record i's fold in repeat r
  // Per repeat, fold and size, in that order.
  std::vector<FoldOutcome> outcomes;
  std::vector<SizeRate> rates;  // smallestSize to largestSize
  int bestSize = 0;             // 0: no rate defined
  int oneErrorSize = 0;
};

// Called after each fold on the calling thread: folds done, of all.
using FoldProgress = std::function<void(int done, int total)>;

// Throws std::invalid_argument for folds that cannot be dealt
// (stratifiedFolds) and passes on what the selector throws.
Validation crossValidate(const ValidationRequest& request, const Selector& select, const FoldProgress& progress = {});

// The held-out records' hits of the rule of `variables` (from 1) fitted on
// the training records; false when the rule cannot be fitted.
bool heldOutHits(const rule::Records& training, const rule::Records& heldOut, const std::vector<int>& variables,
                 const ValidationRequest& request, std::size_t& hits);

}  // namespace engines::validation
