// The exhaustive search: every subset in binary counting order, the progress
// line, forced variables, and the two best-subset tables.
#pragma once

#include <cstdint>

#include "hitrankr/settings.h"
#include "hitrankr/subjects.h"

namespace hitrankr {

// One row of either table: variable indices in columns 1..15 (increasing,
// the first `size` meaningful), size, hits in group one, hits in group two,
// total hits.
struct SubsetRecord {
  std::int16_t column[19] = {};
  std::int16_t& operator()(int c) { return column[c - 1]; }
  std::int16_t operator()(int c) const { return column[c - 1]; }
  std::int16_t size() const { return column[15]; }
  std::int16_t total() const { return column[18]; }
};

struct BestOverallTable {
  SubsetRecord rows[bestCapacity];
  std::int16_t count = 0;  // nbest
};

struct BestBySizeTable {
  SubsetRecord rows[bestCapacity];
  std::int16_t count = 0;                    // nsz
  std::int16_t sizeCount[variableSlots] = {};  // cnt(s) at [s-1]
};

// Subsets whose hit counts would come from undefined values (a covariance
// sub-matrix with a zero singular value, the sweep cap reached, or a subject
// whose removal leaves the covariance singular) are kept out of both tables
// and counted here; the report says so once.
struct LeftOutSubsets {
  std::int16_t count = 0;
  SubsetRecord first;  // indices and size of the first one left out
};

struct SearchResult {
  BestOverallTable overall;  // ordered by sortByTotal when runEnumeration returns
  BestBySizeTable bySize;    // in insertion order
  LeftOutSubsets leftOut;
};

void runEnumeration(const RunSettings& settings, const GroupStatistics& statistics, const SubjectTable& subjects,
                    SearchResult& result);

// Non-increasing order of total hits by the exchange procedure (not stable).
void sortByTotal(SubsetRecord* rows, int count);

}  // namespace hitrankr
