#include "engines/bound/best_lists.h"

#include <algorithm>
#include <limits>

namespace engines::bound {

BestLists::BestLists(int order, int length, int minSize, int maxSize)
    : length_(length),
      thresholds_(new std::atomic<double>[static_cast<std::size_t>(order) + 1]),
      lists_(static_cast<std::size_t>(order)) {
  for (int s = 0; s <= order; ++s) {
    const bool listed = s >= std::max(minSize, 1) && s <= maxSize && length > 0;
    thresholds_[static_cast<std::size_t>(s)].store(listed ? 1.0 : -std::numeric_limits<double>::infinity());
  }
  for (List& list : lists_) list.entries.reserve(static_cast<std::size_t>(std::max(length, 0)) + 1);
}

void BestLists::offer(int size, double u, std::uint64_t code) {
  if (!(u < threshold(size))) {
    // Equal to a full list's threshold, it may still enter on its code.
    if (!(u == threshold(size) && u < 1.0)) return;
  }
  List& list = lists_[static_cast<std::size_t>(size - 1)];
  const std::lock_guard<std::mutex> lock(list.mutex);
  auto before = [](const allsubsets::RankedSubset<double>& a, const allsubsets::RankedSubset<double>& b) {
    return a.u < b.u || (a.u == b.u && a.code < b.code);
  };
  const allsubsets::RankedSubset<double> entry{u, code};
  std::vector<allsubsets::RankedSubset<double>>& entries = list.entries;
  const std::size_t length = static_cast<std::size_t>(length_);
  if (entries.size() == length && !before(entry, entries.back())) return;
  const auto at = std::lower_bound(entries.begin(), entries.end(), entry, before);
  if (at != entries.end() && at->code == code) return;  // offered before
  entries.insert(at, entry);
  if (entries.size() > length) entries.pop_back();
  if (entries.size() == length) thresholds_[static_cast<std::size_t>(size)].store(entries.back().u);
}

std::vector<std::vector<allsubsets::RankedSubset<double>>> BestLists::lists() const {
  std::vector<std::vector<allsubsets::RankedSubset<double>>> result;
  result.reserve(lists_.size());
  for (const List& list : lists_) result.push_back(list.entries);
  return result;
}

}  // namespace engines::bound
