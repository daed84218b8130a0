// The two groups' statistics: counts, means, the pooled within-group
// covariance matrix, the mean difference and the midpoint, updated one
// subject at a time; and the subjects themselves, kept for the
// leave-one-out evaluation.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engines::hitrate {

// Each group's mean and its sums of products of deviations from that mean
// are updated subject by subject (the updating method of a 1962 note on
// computing sums of squares and products), in long double, about the
// group's first subject: neither a large common offset (dates,
// coordinates, readings near a baseline) nor groups far apart cost digits
// of the covariances, which sums of raw products about one origin lose to
// cancellation.  The mean difference and each subject's deviation from its
// group's mean are formed from these small numbers, never by subtracting
// large means.
struct TwoGroupStatistics {
  explicit TwoGroupStatistics(int predictors = 0)
      : predictorCount(predictors),
        origin(2 * static_cast<std::size_t>(predictors), 0.0),
        offset(2 * static_cast<std::size_t>(predictors), 0.0L),
        groupSquares{std::vector<long double>(static_cast<std::size_t>(predictors) * predictors, 0.0L),
                     std::vector<long double>(static_cast<std::size_t>(predictors) * predictors, 0.0L)},
        varies(static_cast<std::size_t>(predictors), 0),
        groupMeans(2 * static_cast<std::size_t>(predictors), 0.0),
        pooledCovariance(static_cast<std::size_t>(predictors) * predictors, 0.0),
        meanDifference(static_cast<std::size_t>(predictors), 0.0),
        midpoint(static_cast<std::size_t>(predictors), 0.0) {}

  int predictorCount = 0;  // p
  int subjectCount = 0;    // N1 + N2
  int groupSizes[2] = {};  // N1, N2
  // (g, i) at (g-1) + 2 (i-1), as the means: group g's first subject's
  // value of variable i, and the group's mean less it.
  std::vector<double> origin;
  std::vector<long double> offset;
  // p by p, column-major, per group: the sums of products of deviations
  // from the group's mean, (i, j) for i <= j.
  std::vector<long double> groupSquares[2];
  // Per variable: whether some subject's value differs from its group's
  // first one (the variable varies within a group).
  std::vector<char> varies;

  // The results of computeGroupStatistics.
  std::vector<double> groupMeans;  // (g, i) as above
  // p by p, column-major with leading dimension p: the pooled covariance
  // (divisor N - 2); symmetric, both triangles stored.
  std::vector<double> pooledCovariance;
  std::vector<double> meanDifference;  // mean of group one minus mean of group two
  std::vector<double> midpoint;        // (mean of group one + mean of group two) / 2

  static std::size_t at(int g, int i) { return static_cast<std::size_t>((g - 1) + 2 * (i - 1)); }
  double& mean(int g, int i) { return groupMeans[at(g, i)]; }
  double mean(int g, int i) const { return groupMeans[at(g, i)]; }
  double& covariance(int i, int j) {
    return pooledCovariance[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(predictorCount) * (j - 1)];
  }
  double covariance(int i, int j) const {
    return pooledCovariance[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(predictorCount) * (j - 1)];
  }
  long double squares(int g, int i, int j) const {
    if (i > j) std::swap(i, j);
    return groupSquares[g - 1][static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(predictorCount) * (j - 1)];
  }
  // A subject's value of variable i less its group's mean, in long double.
  long double deviation(int g, int i, double x) const {
    return (static_cast<long double>(x) - origin[at(g, i)]) - offset[at(g, i)];
  }
  // Mean of group one less mean of group two, in long double.
  long double difference(int i) const {
    return (static_cast<long double>(origin[at(1, i)]) - origin[at(2, i)]) + (offset[at(1, i)] - offset[at(2, i)]);
  }
};

// Adds one subject of group g (1 or 2) to its group's mean and sums of
// products.
void addToSums(TwoGroupStatistics& statistics, const double* values, int g);

// The pooled within-group sum of squares of variable i, as a double: not
// finite when it lies beyond the range of doubles, below the smallest
// normal double when it has lost its digits (or is truly 0).
double withinSquares(const TwoGroupStatistics& statistics, int i);

// The means, the pooled within-group covariance, the mean difference and
// the midpoint.  A variable constant within each group has covariances of
// exactly 0.  Needs both groups to hold subjects and N > 2.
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
