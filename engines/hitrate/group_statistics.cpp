#include "engines/hitrate/group_statistics.h"

namespace engines::hitrate {

void addToSums(TwoGroupStatistics& statistics, const double* values, int g) {
  const int p = statistics.predictorCount;
  if (statistics.subjectCount == 0)
    for (int i = 1; i <= p; ++i) statistics.origin[static_cast<std::size_t>(i - 1)] = values[i - 1];
  ++statistics.subjectCount;
  ++statistics.groupSizes[g - 1];
  // Each deviation and each sum is formed with a 64-bit significand and
  // rounded when stored.
  long double deviation[64];
  std::vector<long double> wide;
  long double* d = deviation;
  if (p > 64) {
    wide.resize(static_cast<std::size_t>(p));
    d = wide.data();
  }
  for (int i = 1; i <= p; ++i) {
    d[i - 1] = static_cast<long double>(values[i - 1]) - statistics.origin[static_cast<std::size_t>(i - 1)];
    statistics.mean(g, i) = static_cast<double>(statistics.mean(g, i) + d[i - 1]);
  }
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= j; ++i)
      statistics.covariance(i, j) = static_cast<double>(statistics.covariance(i, j) + d[i - 1] * d[j - 1]);
}

void computeGroupStatistics(TwoGroupStatistics& statistics) {
  const int p = statistics.predictorCount;
  const int n1 = statistics.groupSizes[0];
  const int n2 = statistics.groupSizes[1];
  // The mean deviations from the origin first: the covariances are formed
  // from them, and the means of the data are the origin plus them.
  std::vector<double> deviation(2 * static_cast<std::size_t>(p));
  double* const deviation1 = deviation.data();
  double* const deviation2 = deviation.data() + p;
  for (int i = 1; i <= p; ++i) {
    const long double origin = statistics.origin[static_cast<std::size_t>(i - 1)];
    deviation1[i - 1] = static_cast<double>(static_cast<long double>(statistics.mean(1, i)) / n1);
    deviation2[i - 1] = static_cast<double>(static_cast<long double>(statistics.mean(2, i)) / n2);
    statistics.mean(1, i) = static_cast<double>(origin + deviation1[i - 1]);
    statistics.mean(2, i) = static_cast<double>(origin + deviation2[i - 1]);
  }
  const int d = statistics.subjectCount - 2;
  std::vector<double> squares(static_cast<std::size_t>(p));
  for (int i = 1; i <= p; ++i) squares[static_cast<std::size_t>(i - 1)] = statistics.covariance(i, i);
  for (int j = 1; j <= p; ++j) {
    for (int i = 1; i <= j; ++i) {
      // Group one's term first, group two's next; every step stored as a double.
      double& c = statistics.covariance(i, j);
      c = static_cast<double>(c - static_cast<long double>(deviation1[i - 1]) * deviation1[j - 1] * n1);
      c = static_cast<double>(c - static_cast<long double>(deviation2[i - 1]) * deviation2[j - 1] * n2);
      c = static_cast<double>(static_cast<long double>(c) / d);
      statistics.covariance(j, i) = c;
    }
  }
  // The sums leave a variable that takes one value within each group with
  // a variance of rounding noise, far below its sum of squared deviations,
  // instead of 0; its covariances are set to the exact 0 the data imply, so
  // that every subset holding it is seen to be singular.
  for (int i = 1; i <= p; ++i) {
    if (!(statistics.covariance(i, i) * d > constantVariance * squares[static_cast<std::size_t>(i - 1)])) {
      for (int k = 1; k <= p; ++k) {
        statistics.covariance(i, k) = 0.0;
        statistics.covariance(k, i) = 0.0;
      }
    }
  }
  for (int i = 1; i <= p; ++i) {
    statistics.meanDifference[static_cast<std::size_t>(i - 1)] = statistics.mean(1, i) - statistics.mean(2, i);
    statistics.midpoint[static_cast<std::size_t>(i - 1)] =
        static_cast<double>((static_cast<long double>(statistics.mean(1, i)) + statistics.mean(2, i)) / 2.0L);
  }
}

}  // namespace engines::hitrate
