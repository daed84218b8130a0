// The two groups' statistics: counts, means, the pooled within-group
// covariance matrix, the mean difference and the midpoint, from sums and
// cross-products accumulated one subject at a time; and the subjects
// themselves, kept for the leave-one-out evaluation.
#pragma once

#include <cstddef>
#include <vector>

namespace engines::hitrate {

// The sums are taken about a provisional origin, the first subject's
// values: a large common offset (dates, coordinates, readings near a
// baseline) then costs no digits of the covariances, which one pass of raw
// sums and cross-products would lose to cancellation.
struct TwoGroupStatistics {
  explicit TwoGroupStatistics(int predictors = 0)
      : predictorCount(predictors),
        origin(static_cast<std::size_t>(predictors), 0.0),
        groupMeans(2 * static_cast<std::size_t>(predictors), 0.0),
        pooledCovariance(static_cast<std::size_t>(predictors) * predictors, 0.0),
        meanDifference(static_cast<std::size_t>(predictors), 0.0),
        midpoint(static_cast<std::size_t>(predictors), 0.0) {}

  int predictorCount = 0;      // p
  int subjectCount = 0;        // N1 + N2
  int groupSizes[2] = {};      // N1, N2
  std::vector<double> origin;  // the first subject's values
  // (g, i) for group g = 1, 2 and variable i: first the sums of the
  // deviations from the origin, then the means.
  std::vector<double> groupMeans;
  // p by p, column-major with leading dimension p: first the cross-products
  // of the deviations from the origin, then the pooled covariance (divisor
  // N - 2); symmetric, both triangles stored.
  std::vector<double> pooledCovariance;
  std::vector<double> meanDifference;  // mean of group one minus mean of group two
  std::vector<double> midpoint;        // (mean of group one + mean of group two) / 2

  double& mean(int g, int i) { return groupMeans[static_cast<std::size_t>((g - 1) + 2 * (i - 1))]; }
  double mean(int g, int i) const { return groupMeans[static_cast<std::size_t>((g - 1) + 2 * (i - 1))]; }
  double& covariance(int i, int j) {
    return pooledCovariance[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(predictorCount) * (j - 1)];
  }
  double covariance(int i, int j) const {
    return pooledCovariance[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(predictorCount) * (j - 1)];
  }
};

// Adds one subject of group g (1 or 2) to the sums and cross-products; the
// first one added becomes the origin.  Each deviation and each sum is
// formed with a 64-bit significand and rounded when stored.
void addToSums(TwoGroupStatistics& statistics, const double* values, int g);

// A pooled variance at or below this fraction of the variable's sum of
// squared deviations from the origin (over the divisor) is rounding noise:
// the variable is constant within each group to working accuracy.
inline constexpr double constantVariance = 1.0e-13;

// Sums into means, cross-products into the pooled within-group covariance,
// then the mean difference and the midpoint.  A variable whose variance is
// rounding noise (constantVariance) gets covariances of exactly 0.  Needs
// both groups to hold subjects and N > 2.
void computeGroupStatistics(TwoGroupStatistics& statistics);

// The subjects in the order they were kept: p values and the group (1 or
// 2) of each.
struct TwoGroupSubjects {
  explicit TwoGroupSubjects(int predictors = 0) : predictorCount(predictors) {}
  int predictorCount = 0;
  std::vector<double> values;  // subject n's value i at (n-1) p + i - 1
  std::vector<int> group;

  int count() const { return static_cast<int>(group.size()); }
  void add(const double* x, int g) {
    values.insert(values.end(), x, x + predictorCount);
    group.push_back(g);
  }
  double value(int n, int i) const {
    return values[static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(predictorCount) +
                  static_cast<std::size_t>(i - 1)];
  }
};

}  // namespace engines::hitrate
