// A selection's validation as a computation: the folds asked for checked
// against the data, the validation run on the records in memory, and what
// the reports show beside it (each size's subset chosen on every record
// and its apparent rate).  The commands' --validate and the bindings call
// it alike; the progress goes to whatever the caller gives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engines/validation/cross_validation.h"
#include "predsel/commands/group_priors.h"
#include "predsel/input/grouped_data.h"

namespace predsel {

struct SelectionValidation {
  engines::validation::FoldPlan plan;
  GroupPriors priors;
  std::string criterion;     // how the folds choose: "the most leave-one-out hits", ...
  std::string apparentSaid;  // what the apparent rate is
  engines::validation::Validation result;
  // Per size of result.rates: the subset chosen on every record (empty:
  // none) and its apparent rate in percent (NaN: none).
  std::vector<std::vector<int>> chosen;
  std::vector<double> apparent;

  // The folds, of every repeat, whose choice of that size is `chosen`'s.
  int foldsAgreeing(std::size_t size) const;
};

// The share of the validation's folds done, 0 to 1; empty: none reported.
using ValidationProgress = std::function<void(double done)>;

// The folds asked for (K, R and the seed), checked against the data: a
// usage error when a group has fewer records than folds.
engines::validation::FoldPlan foldPlanOf(const engines::validation::FoldPlan& asked, const GroupedData& data);

// A usage error when some fold's training records would hold fewer than
// `least` of a group (its records less those of the fold that holds most
// of them); `why` says what needs them.  With K folds of a group of at
// least K records, only K = 2 leaves a group of 2 or 3 records fewer than
// two.
void checkTrainingGroups(const engines::validation::FoldPlan& plan, const GroupedData& data, std::size_t least,
                         const std::string& why);

// The validation of sizes `smallest` to `largest` on the records of
// `data`; what the selector throws is the run's failure, naming the fold.
engines::validation::Validation validateSelection(const GroupedData& data, const GroupPriors& priors,
                                                  const engines::validation::FoldPlan& plan, int smallest, int largest,
                                                  const engines::validation::Selector& select,
                                                  const ValidationProgress& progress);

// The leave-one-out hit rate, in percent, of the rule of `variables` (from
// 1) fitted to every record: each record classified by the rule fitted to
// the others; a record without such a rule counts as a miss.  NaN when the
// rule cannot be fitted.
double leaveOneOutPercent(const GroupedData& data, const std::vector<int>& variables, const GroupPriors& priors);

}  // namespace predsel
