/*
 * Keeps rows as small heap entries that point to fixed-stride slots in storage_. offer opens a new
 * slot until limit_ rows are held, then reuses the worst row's slot if the newcomer outranks it.
 * Heap order is not rank order, so ranked sorts a copy and the table can go on taking offers.
 */
#include "engines/hitrate_groups/best_rows.h"

#include <algorithm>

namespace engines::hitrate_groups {

BestRows::BestRows(int limit, int largestSize, int groups)
    : limit_(limit > 0 ? limit : 0),
      largestSize_(largestSize),
      groups_(groups),
      stride_(static_cast<std::size_t>(largestSize) + static_cast<std::size_t>(groups)) {}

// Serves as the heap's "less than", which is why the front is the worst entry and not the best.
bool BestRows::above(const Entry& a, const Entry& b) const {
  return ranksAbove(a.total, variablesOf(a), a.size, b.total, variablesOf(b), b.size);
}

bool BestRows::mayEnter(int total, int size) const {
  if (limit_ == 0) return false;
  if (heap_.size() < static_cast<std::size_t>(limit_)) return true;
  const Entry& worst = heap_.front();
  // Ties in both total and size pass, since the variables still decide them in offer: against a
  // worst row of total 40 and size 3, a 40 of size 3 goes on and a 40 of size 4 is refused.
  return total > worst.total || (total == worst.total && size <= worst.size);
}

void BestRows::offer(int total, const int* variables, int size, const int* hits) {
  if (!mayEnter(total, size)) return;
  const auto comparison = [this](const Entry& a, const Entry& b) { return above(a, b); };
  std::uint32_t slot;
  if (heap_.size() < static_cast<std::size_t>(limit_)) {
    slot = static_cast<std::uint32_t>(heap_.size());
    storage_.resize(storage_.size() + stride_);
  } else {
    const Entry& worst = heap_.front();
    if (!ranksAbove(total, variables, size, worst.total, variablesOf(worst), worst.size)) return;
    // Read before pop_heap, which moves another entry to the front that worst refers to.
    slot = worst.slot;
    std::pop_heap(heap_.begin(), heap_.end(), comparison);
    heap_.pop_back();
  }
  // Taken after the resize, which may move storage_.
  int* row = storage_.data() + static_cast<std::size_t>(slot) * stride_;
  std::copy(variables, variables + size, row);
  // Hits start at largestSize_ even for a shorter row; the gap may hold old values, and the
  // entry's size keeps readers out of it.
  std::copy(hits, hits + groups_, row + largestSize_);
  heap_.push_back(Entry{total, size, slot});
  std::push_heap(heap_.begin(), heap_.end(), comparison);
}

void BestRows::offer(const SubsetHits& row) {
  offer(row.total, row.variables.data(), static_cast<int>(row.variables.size()), row.hits.data());
}

std::vector<SubsetHits> BestRows::ranked() const {
  std::vector<Entry> order = heap_;
  std::sort(order.begin(), order.end(), [this](const Entry& a, const Entry& b) { return above(a, b); });
  std::vector<SubsetHits> rows;
  rows.reserve(order.size());
  for (const Entry& e : order) {
    const int* row = variablesOf(e);
    rows.push_back(SubsetHits{std::vector<int>(row, row + e.size),
                              std::vector<int>(row + largestSize_, row + largestSize_ + groups_), e.total});
  }
  return rows;
}

}  // namespace engines::hitrate_groups
