// The posterior probabilities of the groups for one record under a rule,
// by the rule itself (resubstitution, or a new record) or by the rule
// fitted without the record (leave-one-out), and the table of groups
// against assigned groups that counts them.
//
// A record x is assigned to the group h of largest ln prior_h - d_h / 2,
// d_h the squared distance (x - m_h)' S^-1 (x - m_h), computed from the
// factor of S on the deviations from the group means about the rule's
// origin; the posterior of h is exp(-d_h / 2) prior_h over the sum of the
// same for every group.  Equal posteriors assign the later of the groups,
// as the hit-rate search does.
// The distances are formed in extended precision, whose range holds the
// square of any deviation that double values can make: a record far
// outside the data still gets posteriors, never an undefined number.
#pragma once

#include <cstddef>
#include <vector>

#include "engines/rule/linear_rule.h"

namespace engines::rule {

enum class LeaveOneOut {
  ok,
  onlyRecordOfGroup,  // without the record its group has no mean
  singularWithout,    // without the record the pooled covariance is singular
};

// The determinant of W without a record over that of W: at or below this
// the covariance without the record is singular to working precision (the
// ratio does not depend on the order of the variables or their units).
inline constexpr double removalRatio = 1e-13;

// Below this ratio the closed form's rounding may be much of the ratio (an
// outlier that holds most of a variable's variance leaves 1e-30, known not
// at all): the record is to be classified by the rule refitted without it,
// refitWithout.  The hit-rate search refits below the same ratio.
inline constexpr double refitRatio = 1.0 / 64;

// One rule applied to records one after another; it keeps its working
// storage, so it is one per thread.
class Classifier {
 public:
  explicit Classifier(const LinearRule& rule);

  // The posterior of each group for the record (its values at the rule's
  // columns) in posterior[0..G-1]; the group assigned.
  int classify(const double* record, double* posterior);

  // The same by the rule fitted to the training records without this one,
  // which is of group `group`, in closed form (the rule's priors are
  // kept).  The posteriors are left alone unless the result is ok.
  LeaveOneOut classifyWithout(const double* record, int group, double* posterior, int& assigned);

  // The determinant of W without the record over that of W, by the closed
  // form (1 for the only record of its group).
  double removalShare(const double* record, int group);

 private:
  // whitened_ := L^-1 (x - origin), and out := whitened_ - L^-1 (centred
  // mean of h), the record's deviation from the group's mean in the
  // coordinates where S is the identity.
  void whiten(const double* record);
  void deviationFrom(int group, std::vector<long double>& out) const;
  int posteriorsFromDistances(double* posterior);

  const LinearRule& rule_;
  std::vector<long double> means_;  // G x p: L^-1 (centred mean of h), once per rule
  std::vector<long double> whitened_, own_, other_, distance_, score_;
};

// Record k of `records` (of the training records the rule of `request` was
// fitted to) classified by the rule fitted to the others, with the fitted
// rule's priors, and judged singular by the rule's own criterion: what
// classifyWithout gives where the closed form is exact.
LeaveOneOut refitWithout(const Records& records, const RuleRequest& request, const LinearRule& rule, std::size_t k,
                         double* posterior, int& assigned);

// Records of each group (rows) by the group assigned (columns).
struct Confusion {
  int groups = 0;
  std::vector<std::size_t> counts;  // actual h, assigned k at h * groups + k

  explicit Confusion(int g = 0) : groups(g), counts(static_cast<std::size_t>(g * g), 0) {}
  void add(int actual, int assigned) { ++counts[static_cast<std::size_t>(actual * groups + assigned)]; }
  std::size_t count(int actual, int assigned) const {
    return counts[static_cast<std::size_t>(actual * groups + assigned)];
  }
  std::size_t ofGroup(int actual) const;  // the records of a group
  std::size_t hits(int actual) const { return count(actual, actual); }
  std::size_t hits() const;
  std::size_t total() const;
};

}  // namespace engines::rule
