// Every record hitrankr writes for its user, in the order of a run: the
// header block, SUBJECTS READ, the two groups' statistics, the progress
// line, the best-subset tables with the notice about subsets left out of
// them, and the end of the run.  All but the progress line go to the
// console and then to the listing file HITRANKR.LIS.
#pragma once

#include <cstdint>

#include "hitrankr/enumeration.h"
#include "hitrankr/settings.h"
#include "hitrankr/subjects.h"

namespace hitrankr {

// Connects the listing file to unit 7 and writes the header block, the forced
// variables, the priors and the begin time (read here into `beginTime`) to
// the console and then to the listing file.
void writeRunHeader(RunSettings& settings);

// The count of records read, retained or not.
void writeSubjectsRead(std::int32_t count);

// The two mean vectors and the covariance matrix.
void writeGroupStatistics(const GroupStatistics& statistics);

// (index) value pairs, four to a record.
void writeIndexedValues(const double* values, int n);

// A matrix (column-major, leading dimension ld) in blocks of seven columns.
void writeMatrixBlocks(const double* matrix, int ld, int rowCount, int columnCount);

// The progress line on the console: an opening record, then one record per
// subset of the binary counting order, evaluated or skipped for lack of a
// forced variable, each with the percentage done.
class ProgressLine {
 public:
  explicit ProgressLine(int p);
  // The opening record, before the first subset's.
  void begin();
  // Records for every subset up to and including number `last`.
  void upTo(std::int16_t last);
  void toTheEnd() { upTo(nsub_); }

 private:
  std::int16_t nsub_;
  double step_;
  std::int16_t written_ = 0;
};

// The overall table, then the per-size table (ordered here; `bestPerSize`
// lowered to the largest count of any size), then the notice about left-out
// subsets.
void writeBestTables(RunSettings& settings, SearchResult& result);

// One notice saying how many subsets were left out, why, and which was the
// first; nothing when none was.
void writeLeftOutNotice(const engines::hitrate::LeftOutSubsets& leftOut);

// END TIME, the listing file closed, STOP.
[[noreturn]] void finishRun();

}  // namespace hitrankr
