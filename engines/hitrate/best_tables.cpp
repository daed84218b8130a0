#include "engines/hitrate/best_tables.h"

#include <utility>

namespace engines::hitrate {

void sortByTotal(SubsetRecord* rows, int count) {
  for (int i = 0; i < count - 1; ++i)
    for (int j = i + 1; j < count; ++j)
      if (rows[i].total < rows[j].total) std::swap(rows[i], rows[j]);
}

void offerToOverall(std::vector<SubsetRecord>& table, const SubsetRecord& record, int limit) {
  if (limit <= 0) return;
  if (static_cast<int>(table.size()) < limit) {
    table.push_back(record);
    return;
  }
  SubsetRecord carried = record;
  for (SubsetRecord& row : table)
    if (row.total < carried.total) std::swap(row, carried);
}

void offerToBySize(BestTables& tables, const SubsetRecord& record, int limit) {
  if (limit <= 0) return;
  const int size = record.size;
  if (static_cast<int>(tables.sizeCount.size()) < size) tables.sizeCount.resize(static_cast<std::size_t>(size), 0);
  int& count = tables.sizeCount[static_cast<std::size_t>(size - 1)];
  if (count < limit) {
    ++count;
    tables.bySize.push_back(record);
    return;
  }
  SubsetRecord carried = record;
  for (SubsetRecord& row : tables.bySize)
    if (row.size == size && row.total < carried.total) std::swap(row, carried);
}

}  // namespace engines::hitrate
