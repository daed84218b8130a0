/*
 * Validates the all-subsets search by handing validateSelection a chooser that ranks by lambda
 * within the plan's size range. It then sets beside the validated result, for each size, the
 * subset ranked first on all records and its leave-one-out rate.
 */
#include "predsel/commands/allsubsets_validation.h"

#include <cmath>

#include "engines/validation/fold_selection.h"
#include "predsel/input/variable_numbers.h"

namespace predsel {

SelectionValidation validateByLambda(const GroupedData& d, const AllSubsetsResult& found, const GroupPriors& priors,
                                     const engines::validation::FoldPlan& folds, const ValidationProgress& progress) {
  SelectionValidation v;
  v.plan = folds;
  v.priors = priors;
  const AllSubsetsPlan& plan = found.plan;
  engines::validation::LambdaChoice choice;
  choice.variables = static_cast<int>(d.variableCount());
  choice.groups = static_cast<int>(d.groupCount());
  choice.options = rankingOptionsOf(plan);
  choice.bound = plan.bound;
  v.criterion = "the smallest Wilks' lambda";
  v.apparentSaid = "the leave-one-out hit rate of the size's subset of smallest lambda on every record";
  v.result = validateSelection(d, v.priors, v.plan, plan.minSize, plan.maxSize, engines::validation::byLambda(choice),
                               progress);
  for (int s = plan.minSize; s <= plan.maxSize; ++s) {
    // Rankings are stored from size 1, so size 3 is element 2.
    const auto& list = found.ranking.bySize[static_cast<std::size_t>(s - 1)];
    // A size with an empty ranking still gets an entry, an empty subset and a NaN rate, so both
    // lists stay aligned: size s stands at s - minSize.
    v.chosen.push_back(list.empty() ? std::vector<int>{} : membersOf(list.front().code));
    v.apparent.push_back(list.empty() ? std::nan("") : leaveOneOutPercent(d, v.chosen.back(), v.priors));
  }
  return v;
}

}  // namespace predsel
