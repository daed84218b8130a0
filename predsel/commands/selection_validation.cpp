/*
 * Checks a fold plan against the group sizes, runs the cross-validation on the records in memory,
 * and computes the leave-one-out rate of one given subset. Groups too small for the plan are usage
 * errors raised before the run, an invalid argument during it becomes a failure that names its
 * fold, and a rule that cannot be fitted gives NaN instead of an error. The engines get pointers
 * into GroupedData, so the data must stay in place while they work.
 */
#include "predsel/commands/selection_validation.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engines/rule/posteriors.h"
#include "predsel/command_error.h"

namespace predsel {

namespace {

engines::rule::Records recordsOf(const GroupedData& data) {
  return {data.values.data(), data.variableCount(), data.group.data(), data.recordCount(), nullptr};
}

}  // namespace

// `size` is an index into result.rates and chosen, not a number of variables; the outcomes are
// matched by the size that entry holds. The variables are compared element by element, so the same
// subset in another order would not count, and a fold that chose nothing never agrees.
int SelectionValidation::foldsAgreeing(std::size_t size) const {
  int agreeing = 0;
  for (const engines::validation::FoldOutcome& o : result.outcomes)
    if (o.size == result.rates[size].size && o.variables == chosen[size] && !o.variables.empty()) ++agreeing;
  return agreeing;
}

engines::validation::FoldPlan foldPlanOf(const engines::validation::FoldPlan& asked, const GroupedData& data) {
  // The first group that is too small ends the check: with 5 folds, a group of 4 records is
  // refused and one of 5 passes.
  for (std::size_t g = 0; g < data.groupCount(); ++g)
    if (data.groupSizes[g] < static_cast<std::size_t>(asked.folds))
      throw CommandError::usage("--validate " + std::to_string(asked.folds) + ": group " +
                                predsel::quoted(data.groupLabels[g]) + " has " + counted(data.groupSizes[g], "record") +
                                ", fewer than the folds; each fold needs one "
                                "of each group");
  return asked;
}

void checkTrainingGroups(const engines::validation::FoldPlan& plan, const GroupedData& data, std::size_t least,
                         const std::string& why) {
  const std::size_t folds = static_cast<std::size_t>(plan.folds);
  for (std::size_t g = 0; g < data.groupCount(); ++g) {
    // The rounded-up quotient is the most records one fold takes from an evenly spread group. With
    // 2 folds, a group of 3 gives up 2 and keeps 1, while a group of 5 gives up 3 and keeps 2. The
    // quotient never exceeds the group's size, so the unsigned subtraction cannot wrap; the fold
    // count must be above zero.
    const std::size_t training = data.groupSizes[g] - (data.groupSizes[g] + folds - 1) / folds;
    if (training < least)
      throw CommandError::usage("--validate " + std::to_string(plan.folds) + ": group " +
                                predsel::quoted(data.groupLabels[g]) + " has " + counted(data.groupSizes[g], "record") +
                                ", and some fold's training records would hold " + std::to_string(training) +
                                " of them; " + why);
  }
}

engines::validation::Validation validateSelection(const GroupedData& data, const GroupPriors& priors,
                                                  const engines::validation::FoldPlan& plan, int smallest, int largest,
                                                  const engines::validation::Selector& select,
                                                  const ValidationProgress& progress) {
  engines::validation::ValidationRequest request;
  request.records = recordsOf(data);
  request.variables = static_cast<int>(data.variableCount());
  request.groups = static_cast<int>(data.groupCount());
  request.priors = priors.kind;
  request.given = priors.given;
  request.plan = plan;
  request.smallestSize = smallest;
  request.largestSize = largest;
  int fold = 0;
  // The selector runs for fold `fold` + 1 until the callback counts it.
  const auto report = [&](int done, int total) {
    // Recorded even when no progress is wanted, since the error message below needs it.
    fold = done;
    if (progress) progress(static_cast<double>(done) / total);
  };
  try {
    return engines::validation::crossValidate(request, select, report);
  } catch (const std::invalid_argument& e) {
    // The count of folds done is also the running fold's index from 0: with 5 folds, 7 done means
    // fold 3 of repeat 2. Exceptions of other kinds pass through unchanged.
    throw CommandError::failed("--validate: fold " + std::to_string(fold % plan.folds + 1) + " of repeat " +
                               std::to_string(fold / plan.folds + 1) + ": " + e.what());
  }
}

double leaveOneOutPercent(const GroupedData& data, const std::vector<int>& variables, const GroupPriors& priors) {
  engines::rule::RuleRequest request;
  // The subset counts variables from 1, the engine's columns from 0.
  for (int v : variables) request.columns.push_back(v - 1);
  request.groups = static_cast<int>(data.groupCount());
  request.priors = priors.kind;
  request.given = priors.given;
  const engines::rule::Fit fit = engines::rule::fitRule(recordsOf(data), request);
  // NaN keeps a rule that could not be fitted apart from one that gets every record wrong, which
  // is 0.
  if (fit.status != engines::rule::FitStatus::ok) return std::numeric_limits<double>::quiet_NaN();
  engines::rule::Classifier classifier(fit.rule);
  std::vector<double> posterior(data.groupCount());
  std::size_t hits = 0;
  for (std::size_t i = 0; i < data.recordCount(); ++i) {
    int assigned = -1;
    // The status is tested first, so `assigned` counts only when a rule without this record
    // exists.
    if (classifier.classifyWithout(data.record(i), data.group[i], posterior.data(), assigned) ==
            engines::rule::LeaveOneOut::ok &&
        assigned == data.group[i])
      ++hits;
  }
  return 100.0 * static_cast<double>(hits) / static_cast<double>(data.recordCount());
}

}  // namespace predsel
