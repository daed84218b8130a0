#include "engines/rule/linear_rule.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engines/numeric/power_of_two.h"
#include "engines/rule/symmetric.h"

namespace engines::rule {

namespace {

using Extended = long double;

std::size_t at(int i, int j, int n) { return static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + j; }

// Each group's size; false (with the first empty group in the fit) when a
// group has no record.
bool countGroups(const Records& training, Fit& fit) {
  LinearRule& rule = fit.rule;
  rule.groupSizes.assign(static_cast<std::size_t>(rule.groups), 0);
  for (std::size_t k = 0; k < training.count; ++k) ++rule.groupSizes[static_cast<std::size_t>(training.groupOf(k))];
  for (int h = 0; h < rule.groups; ++h)
    if (rule.groupSizes[static_cast<std::size_t>(h)] == 0) {
      fit.status = FitStatus::emptyGroup;
      fit.group = h;
      return false;
    }
  return true;
}

void setPriors(const RuleRequest& request, LinearRule& rule) {
  const std::size_t g = static_cast<std::size_t>(rule.groups);
  rule.priors.assign(g, 1.0 / rule.groups);
  if (request.priors == PriorKind::proportional)
    for (std::size_t h = 0; h < g; ++h)
      rule.priors[h] = static_cast<double>(rule.groupSizes[h]) / static_cast<double>(rule.records);
  if (request.priors == PriorKind::given) rule.priors = request.given;
}

// The first pass: each group's mean about the origin.
void groupMeans(const Records& training, LinearRule& rule) {
  const int p = rule.variables;
  const double* first = training.record(0);
  rule.origin.resize(static_cast<std::size_t>(p));
  for (int j = 0; j < p; ++j)
    rule.origin[static_cast<std::size_t>(j)] = first[rule.columns[static_cast<std::size_t>(j)]];
  std::vector<Extended> sums(static_cast<std::size_t>(rule.groups * p), 0.0L);
  for (std::size_t k = 0; k < training.count; ++k) {
    const double* x = training.record(k);
    const int h = training.groupOf(k);
    for (int j = 0; j < p; ++j)
      sums[at(h, j, p)] += static_cast<Extended>(x[rule.columns[static_cast<std::size_t>(j)]]) -
                           static_cast<Extended>(rule.origin[static_cast<std::size_t>(j)]);
  }
  rule.centredMeans.resize(sums.size());
  for (int h = 0; h < rule.groups; ++h)
    for (int j = 0; j < p; ++j)
      rule.centredMeans[at(h, j, p)] =
          static_cast<double>(sums[at(h, j, p)] / static_cast<Extended>(rule.groupSizes[static_cast<std::size_t>(h)]));
}

// The mean of all records: the group means weighted by the group sizes.
void grandMean(LinearRule& rule) {
  const int p = rule.variables;
  rule.centredGrandMean.assign(static_cast<std::size_t>(p), 0.0);
  for (int j = 0; j < p; ++j) {
    Extended sum = 0.0L;
    for (int h = 0; h < rule.groups; ++h)
      sum += static_cast<Extended>(rule.groupSizes[static_cast<std::size_t>(h)]) * rule.centredMeans[at(h, j, p)];
    rule.centredGrandMean[static_cast<std::size_t>(j)] = static_cast<double>(sum / rule.records);
  }
}

// The second pass: the sums of products of the deviations from each
// group's own mean, with the sums of the deviations themselves taken off
// (what rounding left of them), group by group.  Also whether each
// variable takes one value throughout every group.
void withinSums(const Records& training, LinearRule& rule, std::vector<char>& constant) {
  const int p = rule.variables, g = rule.groups;
  std::vector<Extended> cross(static_cast<std::size_t>(p * p), 0.0L);
  std::vector<Extended> deviationSums(static_cast<std::size_t>(g * p), 0.0L);
  std::vector<Extended> d(static_cast<std::size_t>(p));
  std::vector<const double*> firstOfGroup(static_cast<std::size_t>(g), nullptr);
  constant.assign(static_cast<std::size_t>(p), 1);
  for (std::size_t k = 0; k < training.count; ++k) {
    const double* x = training.record(k);
    const int h = training.groupOf(k);
    const double*& first = firstOfGroup[static_cast<std::size_t>(h)];
    if (first == nullptr) first = x;
    for (int j = 0; j < p; ++j) {
      const int c = rule.columns[static_cast<std::size_t>(j)];
      if (x[c] != first[c]) constant[static_cast<std::size_t>(j)] = 0;
      d[static_cast<std::size_t>(j)] =
          (static_cast<Extended>(x[c]) - rule.origin[static_cast<std::size_t>(j)]) - rule.centredMeans[at(h, j, p)];
      deviationSums[at(h, j, p)] += d[static_cast<std::size_t>(j)];
    }
    for (int i = 0; i < p; ++i)
      for (int j = 0; j <= i; ++j)
        cross[at(i, j, p)] += d[static_cast<std::size_t>(i)] * d[static_cast<std::size_t>(j)];
  }
  rule.within.assign(static_cast<std::size_t>(p * p), 0.0);
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) {
      Extended sum = cross[at(i, j, p)];
      for (int h = 0; h < g; ++h)
        sum -= deviationSums[at(h, i, p)] * deviationSums[at(h, j, p)] /
               static_cast<Extended>(rule.groupSizes[static_cast<std::size_t>(h)]);
      rule.within[at(i, j, p)] = rule.within[at(j, i, p)] = static_cast<double>(sum);
    }
}

// A variable whose sums of squares cannot be used: beyond the range of
// doubles, or below the normal ones while the values vary.
bool squaresUsable(Fit& fit, const std::vector<char>& constant) {
  const LinearRule& rule = fit.rule;
  const int p = rule.variables;
  for (int j = 0; j < p; ++j) {
    const double w = rule.within[at(j, j, p)];
    if (constant[static_cast<std::size_t>(j)]) {
      fit.status = FitStatus::constantVariable;
    } else if (!std::isfinite(w)) {
      fit.status = FitStatus::tooLarge;
    } else if (!(w >= DBL_MIN)) {
      fit.status = FitStatus::tooSmall;
    } else {
      continue;
    }
    fit.variable = j;
    return false;
  }
  for (double m : rule.centredMeans)
    if (!std::isfinite(m)) {
      fit.status = FitStatus::tooLarge;
      fit.variable = 0;
      return false;
    }
  return true;
}

// The eigen decomposition of the unit-diagonal form of S decides whether
// the subset is singular, by its members' 1 / VIF.
bool notSingular(Fit& fit) {
  LinearRule& rule = fit.rule;
  const int p = rule.variables;
  std::vector<double> unit(static_cast<std::size_t>(p * p)), values(static_cast<std::size_t>(p)),
      vectors(static_cast<std::size_t>(p * p));
  for (int i = 0; i < p; ++i)
    for (int j = 0; j < p; ++j)
      unit[at(i, j, p)] = i == j ? 1.0
                                 : rule.covariance[at(i, j, p)] /
                                       std::sqrt(rule.covariance[at(i, i, p)] * rule.covariance[at(j, j, p)]);
  if (!symmetricEigen(unit.data(), values.data(), vectors.data(), p)) {
    fit.status = FitStatus::singular;
    return false;
  }
  rule.conditioning = values[static_cast<std::size_t>(p - 1)] / values[0];
  // Member j's 1 / VIF is 1 over the j-th diagonal element of the inverse,
  // sum over m of v_jm^2 / lambda_m.
  double smallestShare = values[static_cast<std::size_t>(p - 1)] > 0.0 ? 1.0 : 0.0;
  for (int j = 0; j < p && smallestShare > 0.0; ++j) {
    double inverse = 0.0;
    for (int m = 0; m < p; ++m)
      inverse += vectors[at(j, m, p)] * vectors[at(j, m, p)] / values[static_cast<std::size_t>(m)];
    smallestShare = std::min(smallestShare, 1.0 / inverse);
  }
  if (smallestShare > singularRatio) return true;
  fit.status = FitStatus::singular;
  fit.conditioning = rule.conditioning;
  fit.dependence.resize(static_cast<std::size_t>(p));
  for (int j = 0; j < p; ++j) fit.dependence[static_cast<std::size_t>(j)] = vectors[at(j, p - 1, p)];
  return false;
}

// The factor of S, from the factor of S scaled by powers of two to a
// diagonal between 1/2 and 2: the scaling is exact, so the factor does not
// depend on the units of the variables.
bool factorCovariance(Fit& fit) {
  LinearRule& rule = fit.rule;
  const int p = rule.variables;
  std::vector<double> scale(static_cast<std::size_t>(p)), scaled(static_cast<std::size_t>(p * p)),
      lower(static_cast<std::size_t>(p * p));
  // Every diagonal is positive and finite here (squaresUsable, completeRule).
  for (int j = 0; j < p; ++j)
    scale[static_cast<std::size_t>(j)] = numeric::powerOfTwoScale(rule.covariance[at(j, j, p)]);
  for (int i = 0; i < p; ++i)
    for (int j = 0; j < p; ++j)
      scaled[at(i, j, p)] =
          rule.covariance[at(i, j, p)] * scale[static_cast<std::size_t>(i)] * scale[static_cast<std::size_t>(j)];
  if (!choleskyFactor(scaled.data(), lower.data(), p)) {
    fit.status = FitStatus::singular;
    fit.conditioning = rule.conditioning;
    return false;
  }
  rule.factor.resize(lower.size());
  for (int i = 0; i < p; ++i)
    for (int j = 0; j < p; ++j) rule.factor[at(i, j, p)] = lower[at(i, j, p)] / scale[static_cast<std::size_t>(i)];
  return true;
}

Fit finish(Fit fit) {
  if (!notSingular(fit) || !factorCovariance(fit)) fit.rule = LinearRule{};
  return fit;
}

}  // namespace

Fit fitRule(const Records& training, const RuleRequest& request) {
  Fit fit;
  LinearRule& rule = fit.rule;
  rule.variables = static_cast<int>(request.columns.size());
  rule.groups = request.groups;
  rule.columns = request.columns;
  rule.records = training.count;
  if (!countGroups(training, fit)) return fit;
  if (rule.records <= static_cast<std::size_t>(rule.groups)) {
    fit.status = FitStatus::tooFewRecords;
    return fit;
  }
  setPriors(request, rule);
  groupMeans(training, rule);
  grandMean(rule);
  std::vector<char> constant;
  withinSums(training, rule, constant);
  if (!squaresUsable(fit, constant)) return fit;
  const double freedom = static_cast<double>(rule.freedom());
  rule.covariance.resize(rule.within.size());
  for (std::size_t k = 0; k < rule.within.size(); ++k) rule.covariance[k] = rule.within[k] / freedom;
  return finish(std::move(fit));
}

Fit completeRule(LinearRule rule) {
  Fit fit;
  const int p = rule.variables;
  if (rule.records <= static_cast<std::size_t>(rule.groups)) {
    fit.status = FitStatus::tooFewRecords;
    return fit;
  }
  const double freedom = static_cast<double>(rule.freedom());
  rule.within.resize(rule.covariance.size());
  for (std::size_t k = 0; k < rule.covariance.size(); ++k) rule.within[k] = rule.covariance[k] * freedom;
  if (rule.centredGrandMean.empty()) grandMean(rule);
  fit.rule = std::move(rule);
  for (int j = 0; j < p; ++j) {
    const double s = fit.rule.covariance[at(j, j, p)];
    if (s == 0.0) {
      fit.status = FitStatus::constantVariable;
    } else if (s < 0.0) {
      fit.status = FitStatus::singular;
    } else if (!std::isfinite(s)) {
      fit.status = FitStatus::tooLarge;
    } else if (!(s >= DBL_MIN)) {
      fit.status = FitStatus::tooSmall;
    } else {
      continue;
    }
    fit.variable = j;
    fit.rule = LinearRule{};
    return fit;
  }
  return finish(std::move(fit));
}

}  // namespace engines::rule
