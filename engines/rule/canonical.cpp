/*
 * Finds the directions that best separate the group means and scores records on them. The
 * between-groups matrix is whitened with the rule's factor L, its eigenvectors are taken, and a
 * back substitution turns each into raw coefficients. The signs are settled before the structure
 * correlations and centroids are formed, since both are computed from the signed vectors. Scoring
 * needs the same rule the functions came from, because the coefficients apply to values centred by
 * it.
 */
#include "engines/rule/canonical.h"

#include <algorithm>
#include <cmath>

#include "engines/rule/symmetric.h"

namespace engines::rule {

namespace {

std::size_t at(int i, int j, int n) { return static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + j; }

// M = L^-1 B L'^-1 with B = sum of n_h (m_h - m)(m_h - m)': column by
// column, L^-1 applied to each group's deviation, then the weighted sum of
// the outer products.  Its eigenvalues are those of S^-1 B.
std::vector<double> whitenedBetween(const LinearRule& rule) {
  const int p = rule.variables;
  std::vector<double> m(static_cast<std::size_t>(p * p), 0.0), y(static_cast<std::size_t>(p));
  for (int h = 0; h < rule.groups; ++h) {
    for (int j = 0; j < p; ++j)
      y[static_cast<std::size_t>(j)] =
          rule.centredMeans[at(h, j, p)] - rule.centredGrandMean[static_cast<std::size_t>(j)];
    // Solved in place: y enters as the group's deviation and leaves whitened, so the products
    // below need no further solve.
    solveLower(rule.factor.data(), y.data(), p);
    const double weight = static_cast<double>(rule.groupSizes[static_cast<std::size_t>(h)]);
    for (int i = 0; i < p; ++i)
      for (int j = 0; j < p; ++j)
        m[at(i, j, p)] += weight * y[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(j)];
  }
  return m;
}

// The functions' sign: the standardized coefficient of largest magnitude
// positive.
void normaliseSigns(CanonicalFunctions& f, std::vector<double>& vectors, int p) {
  for (int k = 0; k < f.count; ++k) {
    int largest = 0;
    for (int j = 1; j < p; ++j)
      if (std::fabs(f.standardized[at(j, k, f.count)]) > std::fabs(f.standardized[at(largest, k, f.count)]))
        largest = j;
    if (!(f.standardized[at(largest, k, f.count)] < 0.0)) continue;
    for (int j = 0; j < p; ++j) {
      f.raw[at(j, k, f.count)] = -f.raw[at(j, k, f.count)];
      f.standardized[at(j, k, f.count)] = -f.standardized[at(j, k, f.count)];
      // The eigenvector turns with its coefficients because the structure correlations are later
      // formed from it.
      vectors[at(j, k, p)] = -vectors[at(j, k, p)];
    }
  }
}

}  // namespace

CanonicalFunctions canonicalFunctions(const LinearRule& rule) {
  const int p = rule.variables;
  CanonicalFunctions f;
  f.possible = std::min(p, rule.groups - 1);
  std::vector<double> m = whitenedBetween(rule), values(static_cast<std::size_t>(p)),
                      vectors(static_cast<std::size_t>(p * p));
  // On failure count stays 0 and the coefficient vectors stay empty, while possible is already
  // set.
  if (!symmetricEigen(m.data(), values.data(), vectors.data(), p)) return f;
  const double freedom = static_cast<double>(rule.freedom());
  for (int k = 0; k < f.possible; ++k) {
    const double value = values[static_cast<std::size_t>(k)];
    // The eigenvalues come largest first, so the first one that vanishes ends the list. The
    // negated test also stops at a NaN.
    if (!(value > 0.0) || value <= vanishingEigenvalue * values[0]) break;
    ++f.count;
  }
  double sum = 0.0;
  for (int k = 0; k < f.count; ++k) {
    // M was whitened by S = W / freedom, which makes its eigenvalues freedom times those of W^-1
    // B. With freedom 20, a value of 60 gives lambda 3, a correlation of sqrt(3/4), about 0.866,
    // and a factor of 1/4 in Wilks' lambda.
    const double lambda = values[static_cast<std::size_t>(k)] / freedom;
    f.eigenvalues.push_back(lambda);
    f.correlations.push_back(std::sqrt(lambda / (1.0 + lambda)));
    f.wilksLambda /= 1.0 + lambda;
    sum += lambda;
  }
  // With no function kept the loop is empty, so a zero sum is never divided by.
  for (double lambda : f.eigenvalues) f.shares.push_back(lambda / sum);
  // a_k = L'^-1 v_k, so that a_k' S a_k = v_k' v_k = 1.
  f.raw.assign(static_cast<std::size_t>(p * f.count), 0.0);
  f.standardized = f.raw;
  std::vector<double> a(static_cast<std::size_t>(p));
  for (int k = 0; k < f.count; ++k) {
    for (int j = 0; j < p; ++j) a[static_cast<std::size_t>(j)] = vectors[at(j, k, p)];
    solveLowerTransposed(rule.factor.data(), a.data(), p);
    for (int j = 0; j < p; ++j) {
      f.raw[at(j, k, f.count)] = a[static_cast<std::size_t>(j)];
      f.standardized[at(j, k, f.count)] = a[static_cast<std::size_t>(j)] * std::sqrt(rule.covariance[at(j, j, p)]);
    }
  }
  normaliseSigns(f, vectors, p);
  // The within-group covariance of x_j with z_k is (S a_k)_j = (L v_k)_j;
  // the variance of z_k is 1.
  f.structure.assign(static_cast<std::size_t>(p * f.count), 0.0);
  for (int k = 0; k < f.count; ++k)
    for (int j = 0; j < p; ++j) {
      double sum = 0.0;
      // L is lower triangular, so row j ends at its diagonal.
      for (int i = 0; i <= j; ++i) sum += rule.factor[at(j, i, p)] * vectors[at(i, k, p)];
      f.structure[at(j, k, f.count)] = sum / std::sqrt(rule.covariance[at(j, j, p)]);
    }
  f.centroids.assign(static_cast<std::size_t>(rule.groups * f.count), 0.0);
  for (int h = 0; h < rule.groups; ++h)
    for (int k = 0; k < f.count; ++k) {
      double sum = 0.0;
      for (int j = 0; j < p; ++j)
        sum += f.raw[at(j, k, f.count)] *
               (rule.centredMeans[at(h, j, p)] - rule.centredGrandMean[static_cast<std::size_t>(j)]);
      f.centroids[at(h, k, f.count)] = sum;
    }
  return f;
}

void canonicalScores(const LinearRule& rule, const CanonicalFunctions& functions, const double* record,
                     double* scores) {
  const int p = rule.variables;
  for (int k = 0; k < functions.count; ++k) {
    double sum = 0.0;
    for (int j = 0; j < p; ++j)
      sum += functions.raw[at(j, k, functions.count)] *
             ((record[rule.columns[static_cast<std::size_t>(j)]] - rule.origin[static_cast<std::size_t>(j)]) -
              rule.centredGrandMean[static_cast<std::size_t>(j)]);
    scores[k] = sum;
  }
}

}  // namespace engines::rule
