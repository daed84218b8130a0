// The canonical discriminant functions of a rule: the eigenvalues of
// W^-1 B (B the between-groups sums of products, weighted by the group
// sizes, W the within-group ones) and the vectors a_k of the functions
// z_k = a_k' (x - grand mean), scaled so that the pooled within-group
// variance of each score is 1 (a_k' S a_k = 1).
//
// The sign of each function is fixed so that its standardized coefficient
// of largest magnitude (the first of equal ones) is positive; the raw and
// standardized coefficients, the structure correlations, the centroids
// and the scores all follow that sign.
#pragma once

#include <vector>

#include "engines/rule/linear_rule.h"

namespace engines::rule {

// An eigenvalue at or below this fraction of the largest (or 0) is a
// direction in which the group means do not differ beyond rounding: it has
// no function.
inline constexpr double vanishingEigenvalue = 1e-12;

struct CanonicalFunctions {
  int possible = 0;                  // min(p, G - 1)
  int count = 0;                     // the functions kept, at most `possible`
  std::vector<double> eigenvalues;   // count, of W^-1 B, largest first
  std::vector<double> shares;        // count: each eigenvalue over their sum
  std::vector<double> correlations;  // count: the canonical correlations, sqrt(lambda / (1 + lambda))
  double wilksLambda = 1.0;          // det W / det T: the product of 1 / (1 + lambda)
  // p x count: variable j, function k at j * count + k.
  std::vector<double> raw;           // a_k
  std::vector<double> standardized;  // a_k times each variable's pooled within-group standard deviation
  std::vector<double> structure;     // pooled within-group correlations of the variables with the scores
  std::vector<double> centroids;     // G x count: each group's mean score
};

CanonicalFunctions canonicalFunctions(const LinearRule& rule);

// The record's score on each function in scores[0..count-1].
void canonicalScores(const LinearRule& rule, const CanonicalFunctions& functions, const double* record, double* scores);

}  // namespace engines::rule
