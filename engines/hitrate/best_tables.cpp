/*
 * Keeps the rows with the highest totals as records are offered, and orders a table once the
 * offers are over. The totals of each table are mirrored in a tree under the same positions, so a
 * row and its total must change together, or later offers would displace the wrong rows.
 */
#include "engines/hitrate/best_tables.h"

#include <utility>

namespace engines::hitrate {

void sortByTotal(SubsetRecord* rows, int count) {
  if (count < 2) return;
  TotalsTree totals;
  for (int k = 0; k < count; ++k) totals.push(rows[k].total);
  // Totals 3, 5, 4, 7 become 7, 3, 4, 5 after row 0's turn: it takes 5, then 7, the only later
  // total above 5.
  for (int i = 0; i < count - 1; ++i) {
    // Row i is not looked at again once its turn is over: only the later
    // rows' totals need to stay right.
    for (std::size_t j = totals.firstAbove(static_cast<std::size_t>(i) + 1, rows[i].total); j != TotalsTree::none;
         j = totals.firstAbove(j + 1, rows[i].total)) {
      std::swap(rows[i], rows[j]);
      totals.set(j, rows[j].total);
    }
  }
}

namespace {

// The carrying pass over the rows `at(0) .. at(n-1)` whose totals `totals`
// keeps.
template <class RowAt>
void carry(TotalsTree& totals, RowAt at, const SubsetRecord& record) {
  // Offering 7 to totals 9, 6, 5 gives 9, 7, 6 and drops 5. An equal total displaces nothing, so
  // the earlier offer stays.
  SubsetRecord carried = record;
  for (std::size_t k = totals.firstBelow(0, carried.total); k != TotalsTree::none;
       k = totals.firstBelow(k + 1, carried.total)) {
    SubsetRecord& row = at(k);
    std::swap(row, carried);
    totals.set(k, row.total);
  }
}

}  // namespace

void offerToOverall(BestTables& tables, const SubsetRecord& record, int limit) {
  if (limit <= 0) return;
  std::vector<SubsetRecord>& table = tables.overall;
  if (static_cast<int>(table.size()) < limit) {
    table.push_back(record);
    tables.overallTotals.push(record.total);
    return;
  }
  carry(
      tables.overallTotals, [&](std::size_t k) -> SubsetRecord& { return table[k]; }, record);
}

void offerToBySize(BestTables& tables, const SubsetRecord& record, int limit) {
  if (limit <= 0) return;
  // The size must be at least 1, since size - 1 is the index below.
  const auto size = static_cast<std::size_t>(record.size);
  if (tables.sizeCount.size() < size) {
    tables.sizeCount.resize(size, 0);
    tables.rowsOfSize.resize(size);
    tables.sizeTotals.resize(size);
  }
  int& count = tables.sizeCount[size - 1];
  std::vector<std::size_t>& rows = tables.rowsOfSize[size - 1];
  TotalsTree& totals = tables.sizeTotals[size - 1];
  if (count < limit) {
    ++count;
    // Taken before the row is appended, so it is the new row's position.
    rows.push_back(tables.bySize.size());
    totals.push(record.total);
    tables.bySize.push_back(record);
    return;
  }
  carry(
      totals, [&](std::size_t k) -> SubsetRecord& { return tables.bySize[rows[k]]; }, record);
}

}  // namespace engines::hitrate
