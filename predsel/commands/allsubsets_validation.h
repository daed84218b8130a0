// The all-subsets search's validation: each fold's best subset of each
// size by Wilks' lambda, by the search's own method, and beside each size
// the leave-one-out rate of the subset listed first on every record.
#pragma once

#include "engines/validation/stratified_folds.h"
#include "predsel/commands/allsubsets_search.h"
#include "predsel/commands/group_priors.h"
#include "predsel/commands/selection_validation.h"
#include "predsel/input/grouped_data.h"

namespace predsel {

// The validation of the search that found `found` on `data`, in the folds
// of `folds` (from foldPlanOf), the held-out records classified by the rule
// of `priors`.
SelectionValidation validateByLambda(const GroupedData& data, const AllSubsetsResult& found, const GroupPriors& priors,
                                     const engines::validation::FoldPlan& folds,
                                     const ValidationProgress& progress = {});

}  // namespace predsel
