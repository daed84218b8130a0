/*
 * Gathers what a walk finds into one overall ranking and one ranking per subset size, with the
 * count of subsets and the earliest one left out kept beside them. Merging replays the other
 * side's ranked rows through the same offers, so a row is kept or dropped as if it had been found
 * here.
 */
#include "engines/hitrate_groups/search_tables.h"

namespace engines::hitrate_groups {

SearchTables::SearchTables(int bestTotal, int bestPerSize, int largestSize, int groups)
    : overall_(bestTotal, largestSize, groups),
      bySize_(static_cast<std::size_t>(largestSize > 0 ? largestSize : 0), BestRows(bestPerSize, largestSize, groups)) {
}

void SearchTables::leaveOut(std::uint64_t count, const int* first, int size) {
  if (count == 0) return;
  if (leftOut_.count == 0 ||
      earlierInCounting(first, size, leftOut_.first.data(), static_cast<int>(leftOut_.first.size())))
    leftOut_.first.assign(first, first + size);
  leftOut_.count += count;
}

void SearchTables::merge(const SearchTables& other) {
  for (const SubsetHits& row : other.overall_.ranked()) overall_.offer(row);
  for (std::size_t s = 0; s < other.bySize_.size() && s < bySize_.size(); ++s)
    for (const SubsetHits& row : other.bySize_[s].ranked()) bySize_[s].offer(row);
  // With nothing left out in `other` the count is 0, and leaveOut() returns before its empty
  // `first` is compared.
  leaveOut(other.leftOut_.count, other.leftOut_.first.data(), static_cast<int>(other.leftOut_.first.size()));
  counted_ += other.counted_;
}

std::vector<std::vector<SubsetHits>> SearchTables::bySize() const {
  std::vector<std::vector<SubsetHits>> tables;
  for (const BestRows& rows : bySize_) tables.push_back(rows.ranked());
  return tables;
}

}  // namespace engines::hitrate_groups
