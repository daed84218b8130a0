// The two best-subset tables of the hit-rate search: the overall table,
// ranked by total hits whatever the size, and the per-size table, which
// keeps a fixed number of subsets of each size.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/hitrate/matrix.h"
#include "engines/hitrate/totals_tree.h"

namespace engines::hitrate {

// One row of either table: the subset's variables (increasing, the first
// `size` meaningful), the hits in each group and the total, the ranking key.
struct SubsetRecord {
  std::uint16_t variable[maximumOrder] = {};
  int size = 0;
  int hits[2] = {};
  int total = 0;
};

// Subsets whose hit counts would come from undefined values (a covariance
// sub-matrix with a zero singular value, the sweep cap reached, or a subject
// whose removal leaves the covariance singular) are kept out of both tables
// and counted here.
struct LeftOutSubsets {
  std::uint64_t count = 0;
  SubsetRecord first;  // variables and size of the first one left out
};

struct BestTables {
  std::vector<SubsetRecord> overall;  // ordered by sortByTotal once the search ends
  std::vector<SubsetRecord> bySize;   // in the order the rows entered
  std::vector<int> sizeCount;         // rows of size s at [s-1]
  LeftOutSubsets leftOut;

  // Where the offers find the rows to displace: the totals of `overall`,
  // and for each size s at [s-1] the positions of its rows in `bySize` and
  // their totals.  They cost memory in proportion to the rows kept.
  TotalsTree overallTotals;
  std::vector<std::vector<std::size_t>> rowsOfSize;
  std::vector<TotalsTree> sizeTotals;
};

// Offers a record to a table.  While the table (or, by size, the record's
// size) holds fewer than `limit` rows the record is appended; after that one
// carrying pass keeps the highest totals offered so far: the record takes the
// place of the first row with a lower total, the row it displaced moves on
// to the next row lower than itself, and so on; the last one carried is
// discarded.  A limit of 0 or less keeps the table empty.  Each step of the
// pass finds its row in logarithmic time, so an offer costs little more
// than the rows it moves, however long the table.
void offerToOverall(BestTables& tables, const SubsetRecord& record, int limit);
void offerToBySize(BestTables& tables, const SubsetRecord& record, int limit);

// Non-increasing order of total hits by the exchange procedure (not
// stable): for each row in turn, every later row with a higher total than
// it is exchanged with it, in order.  The exchanges are found in
// logarithmic time each, so that a table of a million rows is sorted in
// moments, with the same order as the row-by-row procedure.
void sortByTotal(SubsetRecord* rows, int count);

}  // namespace engines::hitrate
