/*
 * Classifies a subject by the rule fitted to all the other subjects, working from the values
 * themselves in long double instead of correcting pooled sums for the removal. The group means and
 * the SSCP without the subject are computed once over all positions and cached, and classify()
 * then factors just the rows and columns of the subset asked for. That keeps repeated questions
 * about one subject cheap, as the walk asks about the same subject in many subsets.
 */
#include "engines/hitrate_groups/subject_refit.h"

#include <cmath>

#include "engines/hitrate_groups/singularity.h"

namespace engines::hitrate_groups {

RefitData refitDataOf(const GroupedValues& data, const std::vector<int>& variable) {
  RefitData refit;
  refit.subjects = data.subjects;
  refit.positions = static_cast<int>(variable.size());
  refit.groups = data.groups;
  const std::size_t n = static_cast<std::size_t>(data.subjects);
  refit.value.resize(n * variable.size());
  // Values are copied into the order of the tree's positions, so later code indexes by position
  // alone. Variable numbers count from 1: number 3 with a leading dimension of 100 is read from
  // offset 200.
  for (std::size_t w = 0; w < variable.size(); ++w)
    for (std::size_t i = 0; i < n; ++i)
      refit.value[w * n + i] = data.values[i + static_cast<std::size_t>(variable[w] - 1) * data.leadingDimension];
  refit.group.assign(data.group, data.group + n);
  refit.groupSize = groupSizes(data);
  for (double prior : data.priors) refit.logPrior.push_back(std::log(prior));
  // N - 1 - G, the degrees of freedom within groups once one subject is gone; it turns the inverse
  // SSCP into an inverse covariance when distances are formed.
  refit.k = data.subjects - 1.0 - data.groups;
  return refit;
}

// Each group needs a member besides `subject`, since its sums are divided by the remaining count.
// The result does not depend on a subset, which is what lets the cache be keyed by subject alone.
const SubjectRefits::Without& SubjectRefits::without(int subject) {
  const auto found = cache_.find(subject);
  if (found != cache_.end()) return found->second;
  const std::size_t n = static_cast<std::size_t>(data_.subjects), p = static_cast<std::size_t>(data_.positions);
  const std::size_t groups = static_cast<std::size_t>(data_.groups);
  Without w;
  w.means.assign(groups * p, 0.0L);
  std::vector<long double> count(groups, 0.0L);
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<int>(i) != subject) count[static_cast<std::size_t>(data_.group[i])] += 1;
  // Two passes: the mean, then the mean of the deviations from it.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<long double> sum(groups * p, 0.0L);
    for (std::size_t v = 0; v < p; ++v)
      for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<int>(i) == subject) continue;
        const std::size_t g = static_cast<std::size_t>(data_.group[i]);
        // In the first pass the means are still zero and the sums are of plain values; the second
        // adds the small remainder that rounding left.
        sum[g * p + v] += data_.value[v * n + i] - w.means[g * p + v];
      }
    for (std::size_t g = 0; g < groups; ++g)
      for (std::size_t v = 0; v < p; ++v) w.means[g * p + v] += sum[g * p + v] / count[g];
  }
  w.sscp.assign(p * p, 0.0L);
  std::vector<long double> d(p);
  for (std::size_t i = 0; i < n; ++i) {
    if (static_cast<int>(i) == subject) continue;
    const std::size_t g = static_cast<std::size_t>(data_.group[i]);
    for (std::size_t v = 0; v < p; ++v) d[v] = data_.value[v * n + i] - w.means[g * p + v];
    for (std::size_t a = 0; a < p; ++a)
      for (std::size_t b = 0; b <= a; ++b) w.sscp[a * p + b] += d[a] * d[b];
  }
  for (std::size_t a = 0; a < p; ++a)
    for (std::size_t b = 0; b < a; ++b) w.sscp[b * p + a] = w.sscp[a * p + b];
  return cache_.emplace(subject, std::move(w)).first->second;
}

// A singular result returns early with distance and score not yet filled, so `singular` has to be
// looked at first.
RefitClassification SubjectRefits::classify(int subject, const int* positions, int size) {
  const Without& w = without(subject);
  const std::size_t n = static_cast<std::size_t>(data_.subjects), p = static_cast<std::size_t>(data_.positions);
  const std::size_t k = static_cast<std::size_t>(size);
  RefitClassification result;
  // The unit-diagonal matrix of the subset, its Cholesky factor L, and
  // L^-1: the diagonal of its inverse gives each member's 1 / VIF.
  std::vector<long double> root(k), l(k * k, 0.0L), inverse(k * k, 0.0L);
  for (std::size_t a = 0; a < k; ++a) {
    // A step of p + 1 runs along the diagonal: position 2 of 5 gives element 12, row 2, column 2.
    // The negated test also catches a NaN.
    const long double s = w.sscp[static_cast<std::size_t>(positions[a]) * (p + 1)];
    if (!(s > 0)) {
      result.singular = true;
      return result;
    }
    root[a] = std::sqrt(s);
  }
  const auto r = [&](std::size_t a, std::size_t b) {
    return w.sscp[static_cast<std::size_t>(positions[a]) * p + static_cast<std::size_t>(positions[b])] /
           (root[a] * root[b]);
  };
  for (std::size_t j = 0; j < k; ++j) {
    long double diagonal = r(j, j);
    for (std::size_t m = 0; m < j; ++m) diagonal -= l[j * k + m] * l[j * k + m];
    if (!(diagonal > 0)) {
      result.singular = true;
      return result;
    }
    l[j * k + j] = std::sqrt(diagonal);
    for (std::size_t a = j + 1; a < k; ++a) {
      long double e = r(a, j);
      for (std::size_t m = 0; m < j; ++m) e -= l[a * k + m] * l[j * k + m];
      l[a * k + j] = e / l[j * k + j];
    }
  }
  for (std::size_t j = 0; j < k; ++j) {
    inverse[j * k + j] = 1 / l[j * k + j];
    for (std::size_t a = j + 1; a < k; ++a) {
      long double e = 0;
      for (std::size_t m = j; m < a; ++m) e -= l[a * k + m] * inverse[m * k + j];
      inverse[a * k + j] = e / l[a * k + a];
    }
  }
  // The inverse of the matrix is L^-T L^-1, so its j-th diagonal element is the sum of squares
  // down column j of L^-1. For two members correlated at 0.6, column 0 holds 1 and -0.75, the sum
  // is 1.5625 and the share 0.64, which is 1 - 0.36.
  for (std::size_t j = 0; j < k; ++j) {
    long double diagonal = 0;
    for (std::size_t a = j; a < k; ++a) diagonal += inverse[a * k + j] * inverse[a * k + j];
    if (isSingularShare(static_cast<double>(1 / diagonal))) {
      result.singular = true;
      return result;
    }
  }
  const std::size_t groups = static_cast<std::size_t>(data_.groups);
  result.distance.resize(groups);
  result.score.resize(groups);
  std::vector<long double> b(k);
  // The deviation from each group's mean is scaled like the matrix and multiplied by L^-1, so the
  // squared length is the distance in the metric of the inverse SSCP. The subject's own group uses
  // its mean without the subject.
  for (std::size_t h = 0; h < groups; ++h) {
    for (std::size_t a = 0; a < k; ++a) {
      const std::size_t v = static_cast<std::size_t>(positions[a]);
      b[a] = (data_.value[v * n + static_cast<std::size_t>(subject)] - w.means[h * p + v]) / root[a];
    }
    long double length = 0;
    for (std::size_t a = 0; a < k; ++a) {
      long double z = 0;
      for (std::size_t m = 0; m <= a; ++m) z += inverse[a * k + m] * b[m];
      length += z * z;
    }
    result.distance[h] = static_cast<double>(static_cast<long double>(data_.k) * length);
    result.score[h] = data_.logPrior[h] - 0.5 * result.distance[h];
  }
  // The largest score, a tie to the later group.
  int best = 0;
  // Using >= moves a tie onward, as the vector pass does: scores of -1.2, -0.7 and -0.7 assign
  // group 2, counted from 0.
  for (int h = 1; h < data_.groups; ++h)
    if (result.score[static_cast<std::size_t>(h)] >= result.score[static_cast<std::size_t>(best)]) best = h;
  result.assigned = best;
  return result;
}

}  // namespace engines::hitrate_groups
