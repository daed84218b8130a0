// Reading the subjects of the data file under the run's FORMAT and their
// screening.
#pragma once

#include <cstdint>

#include "engines/hitrate/group_statistics.h"
#include "hitrankr/settings.h"

namespace hitrankr {

// The statistics of the two groups, with the count of records read.
struct GroupStatistics : engines::hitrate::TwoGroupStatistics {
  explicit GroupStatistics(int predictors = 0) : engines::hitrate::TwoGroupStatistics(predictors) {}
  std::int32_t subjectsRead = 0;  // records read, retained or not
};

using Subjects = engines::hitrate::TwoGroupSubjects;

// Reads every record of unit 5 under the run's data FORMAT, keeps the
// subjects of the two groups with their sums and cross-products, closes
// unit 5 and writes SUBJECTS READ (writeSubjectsRead).  Stops the run with a message on the
// console when a group is empty or holds a single subject, when more
// subjects are kept than the program holds (subjectCapacity), or when a
// variable's sum of squares leaves the range of a double (overflows, or
// falls below the smallest normal number).
void readSubjects(const RunSettings& settings, Subjects& subjects, GroupStatistics& statistics);

// True when one of the first `count` values equals the missing-data code.
bool hasMissingValue(const double* values, int count, double missingCode);

// The group a record's code marks: 1, 2, or 0 for neither.  The code is
// truncated toward zero; a value outside the 16-bit range marks no group.
int groupOfCode(double code, std::int16_t groupOneCode, std::int16_t groupTwoCode);

}  // namespace hitrankr
