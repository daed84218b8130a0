// The linear discriminant rule of one subset of variables, for two or more
// groups, fitted to a training set of records: the group sizes and means,
// the priors, the pooled within-group covariance matrix and its Cholesky
// factor.  The caller holds the records; the fit takes a view of them, so
// that a fold of a cross-validation fits on its training records without a
// copy.
#pragma once

#include <cstddef>
#include <vector>

#include "engines/hitrate_groups/singularity.h"

namespace engines::rule {

// Records as the caller holds them: record r's value of column c at
// values[r * stride + c], its group (0 to groups - 1) at group[r].  `rows`,
// when given, picks `count` of them (a fold's training set), in that
// order; otherwise the records are 0 to count - 1.
struct Records {
  const double* values = nullptr;
  std::size_t stride = 0;
  const int* group = nullptr;
  std::size_t count = 0;
  const std::size_t* rows = nullptr;

  std::size_t row(std::size_t k) const { return rows ? rows[k] : k; }
  const double* record(std::size_t k) const { return values + row(k) * stride; }
  int groupOf(std::size_t k) const { return group[row(k)]; }
};

enum class PriorKind {
  equal,         // 1 / G each
  proportional,  // to the group sizes of the training set
  given,         // the caller's, one per group
};

struct RuleRequest {
  std::vector<int> columns;  // the subset: columns of a record (from 0), in the rule's order
  int groups = 2;
  PriorKind priors = PriorKind::equal;
  std::vector<double> given;  // PriorKind::given: positive, one per group, summing to 1 (the caller checks)
};

// A member whose residual given the others keeps at most this fraction of
// its own within-group variance (its 1 / VIF, on the unit-diagonal
// within-group matrix) makes the subset singular: the rotations give the
// eigenvalues of a matrix of unit diagonal to about 1e-15 of the largest,
// so below 1e-13 some variable is a linear combination of the others within
// the groups to working precision.  It is the hit-rate search's criterion
// and tolerance, so that a subset the search counts has a rule; it does not
// depend on the order of the variables or their units, and lies between
// the smallest eigenvalue and the subset's size times it.
inline constexpr double singularRatio = hitrate_groups::singularShare;

struct LinearRule {
  int variables = 0;  // p
  int groups = 0;     // G
  std::vector<int> columns;
  std::size_t records = 0;              // N, the training records
  std::vector<std::size_t> groupSizes;  // n_h
  std::vector<double> priors;
  // The means are held about an origin, the first training record, so
  // that values far from zero keep their digits in every difference: group
  // h's mean of variable j is origin[j] + centredMeans[h * p + j].
  std::vector<double> origin;            // p
  std::vector<double> centredMeans;      // G x p
  std::vector<double> centredGrandMean;  // p: of all training records
  std::vector<double> within;            // W, p x p, sums about each group's own mean
  std::vector<double> covariance;        // S = W / (N - G)
  std::vector<double> factor;            // L, lower triangular, S = L L'
  // The smallest eigenvalue of the unit-diagonal form of S over its
  // largest: how near the subset is to singular.
  double conditioning = 1.0;

  double mean(int group, int variable) const {
    return origin[static_cast<std::size_t>(variable)] +
           centredMeans[static_cast<std::size_t>(group * variables + variable)];
  }
  double grandMean(int variable) const {
    return origin[static_cast<std::size_t>(variable)] + centredGrandMean[static_cast<std::size_t>(variable)];
  }
  std::size_t freedom() const { return records - static_cast<std::size_t>(groups); }  // N - G
};

enum class FitStatus {
  ok,
  emptyGroup,        // a group has no training record
  tooFewRecords,     // N - G < 1: no pooled covariance
  tooLarge,          // a variable's sums of squares are beyond the range of doubles
  tooSmall,          // a variable's sums of squares are below the smallest normal double: their digits are lost
  constantVariable,  // a variable takes one value within each group: no within-group variance
  singular,          // the unit-diagonal within-group matrix is singular to working precision
};

struct Fit {
  FitStatus status = FitStatus::ok;
  int group = -1;     // emptyGroup: which
  int variable = -1;  // tooLarge, tooSmall, constantVariable: its place in the subset
  // singular: the smallest eigenvalue over the largest, and its
  // eigenvector of the unit-diagonal form, one weight per variable: the
  // variables with large weights are the ones that depend on each other.
  double conditioning = 0.0;
  std::vector<double> dependence;
  LinearRule rule;  // ok: the rule
};

// Fits the rule to the training records: two passes over the records,
// the first for each group's mean (about the first record), the second for
// the sums of products about the group's own mean, both in extended
// precision; then the pooled covariance, the checks on its unit-diagonal
// form and the factor.
Fit fitRule(const Records& training, const RuleRequest& request);

// A rule whose columns, sizes, priors, origin, centred means and
// covariance are given (a stored rule read back): its within-group matrix,
// its conditioning and its factor, after the checks of a fit.
Fit completeRule(LinearRule rule);

}  // namespace engines::rule
