/*
 * Builds the two groups' means and pooled covariance from subjects added one at a time. addToSums
 * keeps running sums relative to each group's first subject, and computeGroupStatistics turns them
 * into results without changing them, so it must be run again after further subjects are added.
 */
#include "engines/hitrate/group_statistics.h"

namespace engines::hitrate {

void addToSums(TwoGroupStatistics& statistics, const double* values, int g) {
  const int p = statistics.predictorCount;
  // Tested before the count goes up, because the first subject sets the origin that the later
  // deviations are measured from.
  const bool first = statistics.groupSizes[g - 1] == 0;
  ++statistics.subjectCount;
  const int n = ++statistics.groupSizes[g - 1];
  // With d the subject's distance from its group's mean before it, the mean
  // moves by d / n and the sums of products grow by d d' (n - 1) / n.
  long double step[64];
  std::vector<long double> wide;
  long double* d = step;
  if (p > 64) {
    wide.resize(static_cast<std::size_t>(p));
    d = wide.data();
  }
  for (int i = 1; i <= p; ++i) {
    const std::size_t at = TwoGroupStatistics::at(g, i);
    if (first) statistics.origin[at] = values[i - 1];
    if (values[i - 1] != statistics.origin[at]) statistics.varies[static_cast<std::size_t>(i - 1)] = 1;
    // The deviation must be taken before the offset moves, as the update below is only right for
    // the distance from the old mean.
    d[i - 1] = statistics.deviation(g, i, values[i - 1]);
    statistics.offset[at] += d[i - 1] / n;
  }
  // Zero for a group's first subject, which adds nothing. For values 2, 4, 9 the deviations are 0,
  // 2, 6 and the sum grows by 0, 2, 24 to 26, the sum of squares about the mean 5.
  const long double weight = static_cast<long double>(n - 1) / n;
  std::vector<long double>& squares = statistics.groupSquares[g - 1];
  for (int j = 1; j <= p; ++j) {
    const long double dj = d[j - 1] * weight;
    long double* column = squares.data() + static_cast<std::size_t>(p) * (j - 1);
    // Only the upper triangle is kept; squares() swaps its indices to read the other half.
    for (int i = 1; i <= j; ++i) column[i - 1] += d[i - 1] * dj;
  }
}

double withinSquares(const TwoGroupStatistics& statistics, int i) {
  return static_cast<double>(statistics.squares(1, i, i) + statistics.squares(2, i, i));
}

void computeGroupStatistics(TwoGroupStatistics& statistics) {
  const int p = statistics.predictorCount;
  for (int i = 1; i <= p; ++i)
    for (int g = 1; g <= 2; ++g) {
      const std::size_t at = TwoGroupStatistics::at(g, i);
      statistics.mean(g, i) = static_cast<double>(statistics.origin[at] + statistics.offset[at]);
    }
  const long double d = statistics.subjectCount - 2;
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= j; ++i) {
      // Both groups' sums are added in long double and rounded once, after the division.
      const double c = static_cast<double>((statistics.squares(1, i, j) + statistics.squares(2, i, j)) / d);
      statistics.covariance(i, j) = c;
      statistics.covariance(j, i) = c;
    }
  for (int i = 1; i <= p; ++i) {
    statistics.meanDifference[static_cast<std::size_t>(i - 1)] = static_cast<double>(statistics.difference(i));
    // The midpoint from group two's mean and half the difference.
    const std::size_t two = TwoGroupStatistics::at(2, i);
    statistics.midpoint[static_cast<std::size_t>(i - 1)] =
        static_cast<double>(statistics.origin[two] + (statistics.offset[two] + statistics.difference(i) / 2.0L));
  }
}

}  // namespace engines::hitrate
