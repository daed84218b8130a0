// The best tables' carrying pass and exchange sort, found step by step in
// a tree of totals, give exactly the rows and the order of the row-by-row
// procedures they stand for, ties included, on long random streams.
#include "engines/hitrate/best_tables.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

using engines::hitrate::BestTables;
using engines::hitrate::SubsetRecord;

// Splitting the tag over two 16-bit fields keeps rows with equal total and size distinguishable:
// 70000 becomes 4464 and 1.
SubsetRecord row(int total, int tag, int size) {
  SubsetRecord r;
  r.variable[0] = static_cast<std::uint16_t>(tag & 0xffff);
  r.variable[1] = static_cast<std::uint16_t>(tag >> 16);
  r.size = size;
  r.total = total;
  return r;
}

// The procedures as the classic program words them: a pass over every row.
void carryRowByRow(std::vector<SubsetRecord>& table, const SubsetRecord& record, int limit, int size = 0) {
  int count = 0;
  // Size 0 counts every row; any other size counts only its own rows, so the limit then holds per
  // size.
  for (const SubsetRecord& r : table) count += size == 0 || r.size == size ? 1 : 0;
  if (count < limit) {
    table.push_back(record);
    return;
  }
  // Each smaller row met is swapped out and carried on, and the last one carried is dropped: with
  // limit 3, totals 5, 3, 2 offered 4 become 5, 4, 3. The strict comparison lets an earlier row
  // keep its place on a tie.
  SubsetRecord carried = record;
  for (SubsetRecord& r : table)
    if ((size == 0 || r.size == size) && r.total < carried.total) std::swap(r, carried);
}

// Sorts by descending total but is not stable: 1a, 1b, 2 becomes 2, 1b, 1a, so a stable library
// sort could not replace it here.
void sortRowByRow(std::vector<SubsetRecord>& rows) {
  // Writing i + 1 < size, not i < size - 1, keeps the unsigned arithmetic from wrapping on an
  // empty table.
  for (std::size_t i = 0; i + 1 < rows.size(); ++i)
    for (std::size_t j = i + 1; j < rows.size(); ++j)
      if (rows[i].total < rows[j].total) std::swap(rows[i], rows[j]);
}

bool same(const std::vector<SubsetRecord>& a, const std::vector<SubsetRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k].total != b[k].total || a[k].size != b[k].size || a[k].variable[0] != b[k].variable[0] ||
        a[k].variable[1] != b[k].variable[1])
      return false;
  return true;
}

TEST(BestTables, TheTreeGivesTheRowsAndOrderOfThePassOverEveryRow) {
  std::mt19937 random(23);
  for (int round = 0; round < 60; ++round) {
    const int limit = 1 + static_cast<int>(random() % 40);
    const int range = 1 + static_cast<int>(random() % 30);  // few totals: many ties
    // Zero offers are possible, which covers empty tables.
    const int offers = static_cast<int>(random() % 600);
    BestTables tables;
    std::vector<SubsetRecord> overall, bySize;
    for (int k = 0; k < offers; ++k) {
      const SubsetRecord r = row(static_cast<int>(random() % range), k, 1 + static_cast<int>(random() % 5));
      engines::hitrate::offerToOverall(tables, r, limit);
      engines::hitrate::offerToBySize(tables, r, limit);
      carryRowByRow(overall, r, limit);
      carryRowByRow(bySize, r, limit, r.size);
    }
    SCOPED_TRACE("round " + std::to_string(round));
    // Comparing before sorting separates a carrying error from a sorting one, and gives both sorts
    // the same starting order, on which the order of ties depends.
    ASSERT_TRUE(same(tables.overall, overall));
    ASSERT_TRUE(same(tables.bySize, bySize));
    engines::hitrate::sortByTotal(tables.bySize.data(), static_cast<int>(tables.bySize.size()));
    sortRowByRow(bySize);
    ASSERT_TRUE(same(tables.bySize, bySize));
  }
}

TEST(BestTables, ALongTableIsSortedAsTheExchangeProcedureSortsIt) {
  std::mt19937 random(5);
  std::vector<SubsetRecord> rows;
  for (int k = 0; k < 3000; ++k) rows.push_back(row(static_cast<int>(random() % 50), k, 1));
  // Copied before either sort, as both work in place.
  std::vector<SubsetRecord> expected = rows;
  sortRowByRow(expected);
  engines::hitrate::sortByTotal(rows.data(), static_cast<int>(rows.size()));
  EXPECT_TRUE(same(rows, expected));
}

}  // namespace
