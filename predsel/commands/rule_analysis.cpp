/*
 * Fits a linear discriminant rule to loaded data and gathers what the reports print. The overload
 * taking text priors checks the counts of groups and predictors, then hands over to the other,
 * which fits, derives the classification and canonical functions, and runs classifyEachRecord
 * last, since that step reads both the rule and the canonical functions. A fit that does not
 * succeed leaves as the CommandError built by fitFailure. The result points to the caller's
 * LoadedData, which must outlive it.
 */
#include "predsel/commands/rule_analysis.h"

#include <cmath>

#include "predsel/command_error.h"
#include "predsel/output/text_table.h"

namespace predsel {

namespace {

// The variables with a large weight in the direction in which the others
// nearly determine them.
std::string dependentNames(const engines::rule::Fit& fit, const std::vector<std::string>& variables) {
  // The cut is a tenth of the largest absolute weight, so the overall scale of the weights does
  // not matter: with 0.7, -0.7 and 0.01 the cut is 0.07 and the first two variables are named.
  double largest = 0.0;
  for (double w : fit.dependence) largest = std::max(largest, std::fabs(w));
  std::vector<std::string> names;
  for (std::size_t j = 0; j < fit.dependence.size(); ++j)
    if (std::fabs(fit.dependence[j]) >= 0.1 * largest) names.push_back(predsel::quoted(variables[j]));
  std::string text;
  // The k == 0 test comes first, so that a single name, which is also the last, gets no " and ".
  for (std::size_t k = 0; k < names.size(); ++k)
    text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
  return text;
}

}  // namespace

CommandError fitFailure(const engines::rule::Fit& fit, const std::vector<std::string>& variables) {
  using engines::rule::FitStatus;
  // Called in the cases that name a variable and not before the switch, so that fit.variable is
  // not used as an index for the other statuses.
  const auto name = [&] { return variables[static_cast<std::size_t>(fit.variable)]; };
  switch (fit.status) {
    case FitStatus::emptyGroup: return CommandError::failed("a group has no records to fit the rule to");
    case FitStatus::tooFewRecords:
      return CommandError::failed(
          "the rule needs more records than groups: the pooled covariance has N - G degrees of freedom");
    case FitStatus::tooLarge: return tooLargeToSquare(name());
    case FitStatus::tooSmall: return tooSmallToSquare(name());
    case FitStatus::constantVariable:
      return CommandError::failed(predsel::quoted(name()) +
                                  " takes a single value within each group: its pooled within-group variance is 0 "
                                  "and the rule cannot use it; leave it out of --vars");
    case FitStatus::singular:
      // Without a direction of dependence dependentNames would return an empty text, so the
      // message then names no variables.
      if (fit.dependence.empty())
        return CommandError::failed("the pooled within-group covariance matrix is singular to working precision");
      return CommandError::failed("the subset is singular: within the groups, " + dependentNames(fit, variables) +
                                  " are linear combinations of each other to working precision (one of them "
                                  "keeps at most 1e-13 of its within-group variance given the others); leave one "
                                  "of them out of --vars");
    case FitStatus::ok: break;
  }
  return CommandError::failed("the rule could not be fitted");
}

namespace {

// Each record by the rule and by the rule fitted without it: in closed
// form, or refitted where the closed form's removal share is below
// refitRatio and its rounding may be much of it.
void classifyEachRecord(RuleAnalysis& a, const engines::rule::Records& records,
                        const engines::rule::RuleRequest& request) {
  const GroupedData& d = a.loaded->data;
  const std::size_t n = d.recordCount(), g = a.groups();
  const std::size_t functions = static_cast<std::size_t>(a.canonical.count);
  // The arrays get their full size first, because the loop writes through pointers to row i, at i
  // * g or i * functions.
  a.assigned.assign(n, 0);
  a.posteriors.assign(n * g, 0.0);
  a.leaveOneOut.assign(n, engines::rule::LeaveOneOut::ok);
  a.assignedWithout.assign(n, -1);
  a.posteriorsWithout.assign(n * g, 0.0);
  a.scores.assign(n * functions, 0.0);
  a.resubstitution = engines::rule::Confusion(a.rule.groups);
  a.withoutEach = engines::rule::Confusion(a.rule.groups);
  engines::rule::Classifier classifier(a.rule);
  for (std::size_t i = 0; i < n; ++i) {
    const double* record = d.record(i);
    a.assigned[i] = classifier.classify(record, a.posteriors.data() + i * g);
    a.resubstitution.add(d.group[i], a.assigned[i]);
    // Both branches fill row i of posteriorsWithout and assignedWithout[i] and return the same
    // kind of status, so the counting below does not depend on the path taken.
    a.leaveOneOut[i] =
        classifier.removalShare(record, d.group[i]) < engines::rule::refitRatio
            ? engines::rule::refitWithout(records, request, a.rule, i, a.posteriorsWithout.data() + i * g,
                                          a.assignedWithout[i])
            : classifier.classifyWithout(record, d.group[i], a.posteriorsWithout.data() + i * g, a.assignedWithout[i]);
    // A record enters the table or one of the two counters, so withoutEach.total() plus the
    // counters is n.
    if (a.leaveOneOut[i] == engines::rule::LeaveOneOut::ok)
      a.withoutEach.add(d.group[i], a.assignedWithout[i]);
    else if (a.leaveOneOut[i] == engines::rule::LeaveOneOut::singularWithout)
      ++a.singularWithout;
    else
      ++a.onlyRecordOfGroup;
    // ruleSubjectsCsv takes a negative value to mean that there is nothing to print, so whatever
    // the call left here is overwritten.
    if (a.leaveOneOut[i] != engines::rule::LeaveOneOut::ok) a.assignedWithout[i] = -1;
    engines::rule::canonicalScores(a.rule, a.canonical, record, a.scores.data() + i * functions);
  }
}

}  // namespace

RuleAnalysis analyseRule(const LoadedData& loaded, const GroupPriors& priors) {
  const GroupedData& d = loaded.data;
  RuleAnalysis a;
  a.loaded = &loaded;
  a.priors = priors;
  engines::rule::RuleRequest request;
  // The columns are 0 to p - 1 in the data's order, which lets fitFailure and the reports index
  // d.variables with the rule's own variable numbers.
  for (std::size_t j = 0; j < d.variableCount(); ++j) request.columns.push_back(static_cast<int>(j));
  request.groups = static_cast<int>(d.groupCount());
  request.priors = priors.kind;
  request.given = priors.given;
  const engines::rule::Records records{d.values.data(), d.variableCount(), d.group.data(), d.recordCount(), nullptr};
  engines::rule::Fit fit = engines::rule::fitRule(records, request);
  if (fit.status != engines::rule::FitStatus::ok) throw fitFailure(fit, d.variables);
  a.rule = std::move(fit.rule);
  a.functions = engines::rule::classificationFunctions(a.rule);
  a.canonical = engines::rule::canonicalFunctions(a.rule);
  const int p = a.rule.variables, count = a.canonical.count;
  for (int k = 0; k < count; ++k) {
    double sum = 0.0;
    // The constant makes the score 0 at the grand mean. With coefficients 2 and -1 and grand means
    // 3 and 4 the sum is -6 + 4 = -2, and 2 * 3 - 4 - 2 = 0.
    for (int j = 0; j < p; ++j) sum -= a.canonical.raw[static_cast<std::size_t>(j * count + k)] * a.rule.grandMean(j);
    a.canonicalConstants.push_back(sum);
  }
  classifyEachRecord(a, records, request);
  return a;
}

RuleAnalysis analyseRule(const LoadedData& loaded, const std::string& priors) {
  const GroupedData& d = loaded.data;
  if (d.groupCount() < 2)
    throw CommandError::usage("the rule needs two groups or more, and " + predsel::quoted(d.groupColumn) + " has " +
                              std::to_string(d.groupCount()));
  if (d.variableCount() == 0) throw CommandError::usage("the rule needs at least one predictor");
  if (d.variableCount() > largestRule)
    throw CommandError::usage("the rule takes at most " + std::to_string(largestRule) + " predictors, and " +
                              std::to_string(d.variableCount()) + " are chosen; choose fewer with --vars");
  return analyseRule(loaded, groupPriorsOf(priors, d.groupCount()));
}

}  // namespace predsel
