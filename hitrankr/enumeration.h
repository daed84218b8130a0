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
  std::int16_t count = 0;                      // nsz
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

// The percentage shown after the isub-th of nsub subsets, step = 100/nsub:
// the product is formed with a 64-bit significand and truncated, so the
// last one shows 99 for some nsub.
std::int16_t progressPercent(std::int16_t isub, double step);

// Offers a record to a table.  While the table (or, by size, the record's
// size) holds fewer than `limit` rows the record is appended; after that one
// carrying pass keeps the highest totals offered so far: the record takes the
// place of the first row with a lower total, the row it displaced moves on
// to the next row lower than itself, and so on; the last one carried is
// discarded.  A limit of 0 or less keeps the table empty.
void offerToOverall(BestOverallTable& table, const SubsetRecord& record, int limit);
void offerToBySize(BestBySizeTable& table, const SubsetRecord& record, int limit);

}  // namespace hitrankr
