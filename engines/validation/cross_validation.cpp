/*
 * Deals the records into folds, then for each repeat and fold runs the selector on the training
 * rows and scores the chosen subset of each requested size on the held-out rows. Training and
 * held-out sets are views that borrow the row lists of a FoldRows, so the lists must outlive them;
 * here both last for one pass of the inner loop. The rates and the two sizes picked from them are
 * computed at the end, from the outcomes of all the folds.
 */
#include "engines/validation/cross_validation.h"

#include <cstddef>

#include "engines/rule/posteriors.h"

namespace engines::validation {

namespace {

// The records of one fold and those of the others, each in the callers'
// order.
struct FoldRows {
  std::vector<std::size_t> training, heldOut;
};

FoldRows rowsOfFold(const std::vector<int>& fold, int k) {
  FoldRows rows;
  for (std::size_t i = 0; i < fold.size(); ++i) (fold[i] == k ? rows.heldOut : rows.training).push_back(i);
  return rows;
}

// The view points into `rows`: it holds only while that vector lives and is not resized, so a
// temporary must not be passed.
rule::Records viewOf(const rule::Records& all, const std::vector<std::size_t>& rows) {
  rule::Records view = all;
  view.count = rows.size();
  view.rows = rows.data();
  return view;
}

}  // namespace

bool heldOutHits(const rule::Records& training, const rule::Records& heldOut, const std::vector<int>& variables,
                 const ValidationRequest& request, std::size_t& hits) {
  rule::RuleRequest fitting;
  // Variables count from 1 and columns from 0: variables {2, 5} become columns {1, 4}.
  for (int v : variables) fitting.columns.push_back(v - 1);
  fitting.groups = request.groups;
  fitting.priors = request.priors;
  fitting.given = request.given;
  const rule::Fit fit = rule::fitRule(training, fitting);
  if (fit.status != rule::FitStatus::ok) return false;
  rule::Classifier classifier(fit.rule);
  std::vector<double> posterior(static_cast<std::size_t>(request.groups));
  // Set only once the rule is fitted: after a false return `hits` is as the caller left it.
  hits = 0;
  for (std::size_t k = 0; k < heldOut.count; ++k)
    if (classifier.classify(heldOut.record(k), posterior.data()) == heldOut.groupOf(k)) ++hits;
  return true;
}

Validation crossValidate(const ValidationRequest& request, const Selector& select, const FoldProgress& progress) {
  Validation result;
  result.folds = stratifiedFolds(request.records.group, request.records.count, request.groups, request.plan);
  const int total = request.plan.folds * request.plan.repeats;
  int done = 0;
  for (int r = 0; r < request.plan.repeats; ++r)
    for (int k = 0; k < request.plan.folds; ++k) {
      const FoldRows rows = rowsOfFold(result.folds[static_cast<std::size_t>(r)], k);
      const rule::Records training = viewOf(request.records, rows.training);
      const rule::Records heldOut = viewOf(request.records, rows.heldOut);
      // One search per fold serves every size, and it sees the training rows alone; a choice made
      // with the held-out rows in view would bias the rate.
      const Selection chosen = select(training);
      for (int s = request.smallestSize; s <= request.largestSize; ++s) {
        FoldOutcome outcome;
        outcome.repeat = r;
        outcome.fold = k;
        outcome.size = s;
        outcome.heldOut = rows.heldOut.size();
        // Size 3 is read at index 2. A selection that is too short, or empty at that size, leaves
        // `variables` empty, and the fold is then recorded as not classified without a fit being
        // tried.
        if (static_cast<std::size_t>(s) <= chosen.size()) outcome.variables = chosen[static_cast<std::size_t>(s - 1)];
        outcome.classified =
            !outcome.variables.empty() && heldOutHits(training, heldOut, outcome.variables, request, outcome.hits);
        result.outcomes.push_back(std::move(outcome));
      }
      if (progress) progress(++done, total);
    }
  result.rates = validatedRates(result.outcomes, request.smallestSize, request.largestSize, request.plan.folds,
                                request.plan.repeats);
  result.bestSize = bestSize(result.rates);
  result.oneErrorSize = oneErrorSize(result.rates);
  return result;
}

}  // namespace engines::validation
