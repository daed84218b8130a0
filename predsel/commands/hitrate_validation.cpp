/*
 * Validates the hit-rate search by repeating its selection in folds, then sets beside each size
 * the best subset on all records and its apparent hit rate. hitRateFoldPlan is meant to run before
 * the search and validateByHits after it, since the latter reads the finished result.
 */
#include "predsel/commands/hitrate_validation.h"

#include <algorithm>
#include <cmath>

#include "engines/validation/fold_selection.h"

namespace predsel {

engines::validation::FoldPlan hitRateFoldPlan(const engines::validation::FoldPlan& asked, const GroupedData& data) {
  const engines::validation::FoldPlan plan = foldPlanOf(asked, data);
  checkTrainingGroups(plan, data, 2, "the hit rate needs two of each group, to classify each by the others");
  return plan;
}

SelectionValidation validateByHits(const GroupedData& d, const HitRateSettings& settings, const GroupPriors& priors,
                                   const HitRateResult& result, const engines::validation::FoldPlan& plan,
                                   const ValidationProgress& progress) {
  SelectionValidation v;
  v.plan = plan;
  v.priors = priors;
  engines::validation::HitRateChoice choice;
  choice.variables = static_cast<int>(d.variableCount());
  choice.groups = static_cast<int>(d.groupCount());
  choice.forced = settings.forced;
  choice.maxSize = settings.maxSize;
  choice.threads = settings.threads;
  choice.priors = settings.priors;
  choice.given = settings.givenPriors;
  const engines::validation::Selector select = engines::validation::byHitRate(choice);
  const int p = static_cast<int>(d.variableCount());
  // Sizes start at the number of forced variables, as no smaller subset can hold them all, and at
  // 1 when none is forced. Two forced among five variables with no size bound give sizes 2 to 5.
  const int smallest = std::max<int>(1, static_cast<int>(settings.forced.size()));
  const int largest = settings.maxSize == 0 ? p : std::min(settings.maxSize, p);
  v.criterion = "the most leave-one-out hits";
  v.apparentSaid = "the leave-one-out hit rate of the size's best subset on every record";
  v.result = validateSelection(d, v.priors, v.plan, smallest, largest, select, progress);
  engines::validation::Selection onEveryRecord;
  // Selecting again on all records is another whole search, so it is done only when the run kept
  // no tables by size.
  if (result.bestPerSize == 0)
    onEveryRecord = select({d.values.data(), d.variableCount(), d.group.data(), d.recordCount(), nullptr});
  for (int s = smallest; s <= largest; ++s) {
    const std::size_t k = static_cast<std::size_t>(s - 1);
    std::vector<int> subset;
    // A size with no subset from either source keeps an empty list and NaN. Both are still
    // appended, so entry s - smallest belongs to size s in both vectors.
    double percent = std::nan("");
    if (result.bestPerSize > 0 && k < result.bySize.size() && !result.bySize[k].empty()) {
      subset = result.bySize[k].front().variables;
      percent = result.percentOf(result.bySize[k].front());
    } else if (k < onEveryRecord.size() && !onEveryRecord[k].empty()) {
      subset = onEveryRecord[k];
      const engines::hitrate_groups::SubjectClassification classes = classifyHitRateSubjects(d, settings, subset);
      int hits = 0;
      for (int h : classes.hits) hits += h;
      // For example, 45 hits among 60 records give 75 percent.
      percent = 100.0 * hits / static_cast<double>(d.recordCount());
    }
    v.chosen.push_back(subset);
    v.apparent.push_back(percent);
  }
  return v;
}

}  // namespace predsel
