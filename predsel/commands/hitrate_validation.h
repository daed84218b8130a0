// The hit-rate search's validation: each fold's best subset of each size
// by leave-one-out hits, chosen with the search's own settings, and beside
// each size the best subset on every record and its hit rate.
#pragma once

#include "engines/validation/stratified_folds.h"
#include "predsel/commands/group_priors.h"
#include "predsel/commands/hitrate_search.h"
#include "predsel/commands/selection_validation.h"
#include "predsel/input/grouped_data.h"

namespace predsel {

// The folds asked for, checked against the data before the search: each
// group needs as many records as folds, and two of them in every fold's
// training records, to classify each by the others.
engines::validation::FoldPlan hitRateFoldPlan(const engines::validation::FoldPlan& asked, const GroupedData& data);

// The validation of the search that found `result` on `data` with
// `settings` and `priors`, in the folds of `plan` (from hitRateFoldPlan).
// Beside each size: the first of the size's table, or when the run lists
// none (best per size 0) the search's choice on every record and its hits.
SelectionValidation validateByHits(const GroupedData& data, const HitRateSettings& settings, const GroupPriors& priors,
                                   const HitRateResult& result, const engines::validation::FoldPlan& plan,
                                   const ValidationProgress& progress = {});

}  // namespace predsel
