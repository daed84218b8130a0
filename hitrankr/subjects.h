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

// The sums are taken about a provisional origin, the first retained
// subject's values: a large common offset (dates, coordinates, readings near
// a baseline) then costs no digits of the covariances, which one pass of raw
// sums and cross-products would lose to cancellation.
struct GroupStatistics {
  std::int32_t subjectsRead = 0;    // records read, retained or not
  std::int16_t subjectCount = 0;    // N1 + N2
  std::int16_t groupSizes[2] = {};  // N1, N2
  Vector15 origin = {};             // the first retained subject's values
  // (g, i) for group g = 1, 2 and variable i: first the sums of the
  // deviations from the origin, then the means.
  double groupMeans[2 * variableSlots] = {};
  // First the cross-products of the deviations from the origin, then the
  // pooled covariance.
  Matrix15 pooledCovariance = {};
  Vector15 meanDifference = {};
  Vector15 midpoint = {};
  double& mean(int g, int i) { return groupMeans[(g - 1) + 2 * (i - 1)]; }
  double mean(int g, int i) const { return groupMeans[(g - 1) + 2 * (i - 1)]; }
};

// Reads every record of unit 5 under the run's data FORMAT, keeps the
// subjects of the two groups with their sums and cross-products, closes
// unit 5 and writes SUBJECTS READ.  Stops the run with a message on the
// console when a group is empty or holds a single subject, when more
// subjects are kept than the table holds, or when a variable's sum of
// squares leaves the range of a double (overflows, or falls below the
// smallest normal number).
void readSubjects(const RunSettings& settings, SubjectTable& subjects, GroupStatistics& statistics);

// Adds one retained subject of group g (1 or 2) to the sums and
// cross-products; the first one added becomes the origin.
void addToSums(GroupStatistics& statistics, int predictorCount, const double* values, int g);

// True when one of the first `count` values equals the missing-data code.
bool hasMissingValue(const double* values, int count, double missingCode);

// The group a record's code marks: 1, 2, or 0 for neither.  The code is
// truncated toward zero; a value outside the 16-bit range marks no group.
int groupOfCode(double code, std::int16_t groupOneCode, std::int16_t groupTwoCode);

// A pooled variance at or below this fraction of the variable's sum of
// squared deviations from the origin (over the divisor) is rounding noise:
// the variable is constant within each group to working accuracy.
inline constexpr double constantVariance = 1.0e-13;

// Sums into means, cross-products into the pooled within-group covariance,
// then the mean difference and the midpoint.  A variable whose variance is
// rounding noise (constantVariance) gets covariances of exactly 0.
void computeGroupStatistics(int predictorCount, GroupStatistics& statistics);

// The two mean vectors and the covariance matrix, to the console and then
// to the listing file.
void writeGroupStatistics(int predictorCount, const GroupStatistics& statistics);

// (index) value pairs, four to a record.
void writeIndexedValues(const double* values, int n);

// A matrix in blocks of seven columns.
void writeMatrixBlocks(const Matrix15& matrix, int rowCount, int columnCount);

}  // namespace hitrankr
