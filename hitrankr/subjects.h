// The retained subjects and the two groups' statistics.
#pragma once

#include <cstdint>

#include "hitrankr/matrix.h"
#include "hitrankr/settings.h"

namespace hitrankr {

// Column-major, subjectCapacity rows by variableSlots columns: element (n, i)
// is subject n, column i (columns 1..p predictors, p+1 the group marker 1.0 or 2.0).
struct SubjectTable {
  double values[subjectCapacity * variableSlots] = {};
  double& at(int n, int i) { return values[(n - 1) + subjectCapacity * (i - 1)]; }
  double at(int n, int i) const { return values[(n - 1) + subjectCapacity * (i - 1)]; }
};

struct GroupStatistics {
  std::int32_t subjectsRead = 0;   // records read, retained or not
  std::int16_t subjectCount = 0;   // N1 + N2
  std::int16_t groupSizes[2] = {};  // N1, N2
  // (g, i) for group g = 1, 2 and variable i: first the sums, then the means.
  double groupMeans[2 * variableSlots] = {};
  Matrix15 pooledCovariance = {};  // first the raw cross-products, then the pooled covariance
  Vector15 meanDifference = {};
  Vector15 midpoint = {};
  double& mean(int g, int i) { return groupMeans[(g - 1) + 2 * (i - 1)]; }
  double mean(int g, int i) const { return groupMeans[(g - 1) + 2 * (i - 1)]; }
};

}  // namespace hitrankr
