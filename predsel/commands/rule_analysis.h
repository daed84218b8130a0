// The linear discriminant rule of a data set's predictors, with what the
// reports of predsel rule show: the classification and canonical
// functions, each record's posteriors by the rule and by the rule fitted
// without it, its canonical scores, and the two classification tables.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engines/rule/canonical.h"
#include "engines/rule/classification_functions.h"
#include "engines/rule/linear_rule.h"
#include "engines/rule/posteriors.h"
#include "predsel/command_error.h"
#include "predsel/commands/group_priors.h"
#include "predsel/input/data_loading.h"

namespace predsel {

struct RuleAnalysis {
  const LoadedData* loaded = nullptr;
  GroupPriors priors;
  engines::rule::LinearRule rule;
  engines::rule::ClassificationFunctions functions;
  engines::rule::CanonicalFunctions canonical;
  std::vector<double> canonicalConstants;  // per function: its score of a record of zeros

  // Per record, in file order: N x G posteriors, N x functions scores.
  std::vector<int> assigned;
  std::vector<double> posteriors;
  std::vector<engines::rule::LeaveOneOut> leaveOneOut;
  std::vector<int> assignedWithout;  // -1 where the record has no leave-one-out classification
  std::vector<double> posteriorsWithout;
  std::vector<double> scores;

  engines::rule::Confusion resubstitution, withoutEach;
  std::size_t singularWithout = 0, onlyRecordOfGroup = 0;

  std::size_t groups() const { return static_cast<std::size_t>(rule.groups); }
  const double* posteriorOf(std::size_t record) const { return posteriors.data() + record * groups(); }
  const double* posteriorWithoutOf(std::size_t record) const { return posteriorsWithout.data() + record * groups(); }
};

// The rule of every predictor of the data: a data set whose rule cannot be
// fitted (a variable constant within every group, a singular subset, too
// few records) is a CommandError that says why.
RuleAnalysis analyseRule(const LoadedData& loaded, const GroupPriors& priors);

// The most predictors a rule is fitted to: the eigenvalues of a matrix of
// this order take a fraction of a second, and far larger ones would take
// minutes and gigabytes.
inline constexpr std::size_t largestRule = 200;

// The same with the priors as --priors gives them, after the checks of
// what a rule needs: two groups or more, and from one to largestRule
// predictors (usage errors otherwise).
RuleAnalysis analyseRule(const LoadedData& loaded, const std::string& priors);

// The CommandError (failed) for a fit that did not succeed, its variables
// named from `variables` (in the rule's order).
CommandError fitFailure(const engines::rule::Fit& fit, const std::vector<std::string>& variables);

}  // namespace predsel
