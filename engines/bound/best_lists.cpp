/*
 * Keeps the best entries of each size while several threads offer subsets. An offer meets the
 * atomic threshold first, without a lock, and then, under the list's mutex, the worst entry kept
 * and the table of codes. Heap and table change together under that mutex, so they hold the same
 * codes. lists() copies and sorts the heaps without locking, so it must not run while offers are
 * still being made.
 */
#include "engines/bound/best_lists.h"

#include <algorithm>
#include <limits>

namespace engines::bound {

namespace {

// Breaking ties by code leaves no two different subsets equal, so the entries kept do not depend
// on arrival order.
bool before(const allsubsets::RankedSubset<double>& a, const allsubsets::RankedSubset<double>& b) {
  return a.u < b.u || (a.u == b.u && a.code < b.code);
}

std::size_t slotOf(std::uint64_t code, std::size_t mask) {
  return static_cast<std::size_t>((code * 0x9E3779B97F4A7C15ull) >> 17) & mask;
}

}  // namespace

BestLists::BestLists(int order, int length, int minSize, int maxSize)
    : length_(length),
      thresholds_(new std::atomic<double>[static_cast<std::size_t>(order) + 1]),
      lists_(static_cast<std::size_t>(order)) {
  for (int s = 0; s <= order; ++s) {
    const bool listed = s >= std::max(minSize, 1) && s <= maxSize && length > 0;
    thresholds_[static_cast<std::size_t>(s)].store(listed ? 1.0 : -std::numeric_limits<double>::infinity());
    if (!listed) continue;
    List& list = lists_[static_cast<std::size_t>(s - 1)];
    list.room = static_cast<std::size_t>(allsubsets::subsetsOfSize(order, s, static_cast<std::uint64_t>(length)));
    list.heap.reserve(list.room);
    // A power of two, for the mask, and at least twice the room: room 10 gives 32 slots. Probes
    // therefore always reach a zero slot and end.
    std::size_t slots = 4;
    while (slots < 2 * list.room) slots *= 2;
    list.codes.assign(slots, 0);
  }
}

bool BestLists::holds(const List& list, std::uint64_t code) {
  const std::size_t mask = list.codes.size() - 1;
  for (std::size_t k = slotOf(code, mask);; k = (k + 1) & mask) {
    if (list.codes[k] == code) return true;
    if (list.codes[k] == 0) return false;
  }
}

void BestLists::addCode(List& list, std::uint64_t code) {
  const std::size_t mask = list.codes.size() - 1;
  std::size_t k = slotOf(code, mask);
  while (list.codes[k] != 0) k = (k + 1) & mask;
  list.codes[k] = code;
}

// Linear probing's deletion: the codes after the hole that would no longer
// be found are moved back into it.
void BestLists::removeCode(List& list, std::uint64_t code) {
  const std::size_t mask = list.codes.size() - 1;
  // The code must be in the table, or this probe would not end.
  std::size_t hole = slotOf(code, mask);
  while (list.codes[hole] != code) hole = (hole + 1) & mask;
  list.codes[hole] = 0;
  for (std::size_t k = (hole + 1) & mask; list.codes[k] != 0; k = (k + 1) & mask) {
    // With 8 slots, hole 6 and k 1, homes 7, 0 and 1 stay, while home 6 moves back.
    const std::size_t home = slotOf(list.codes[k], mask);
    // Whether home lies cyclically in (hole, k]: then the code stays.
    const bool stays = hole <= k ? (hole < home && home <= k) : (hole < home || home <= k);
    if (stays) continue;
    list.codes[hole] = list.codes[k];
    list.codes[k] = 0;
    hole = k;
  }
}

void BestLists::offer(int size, double u, std::uint64_t code) {
  // Thresholds only fall, so a stale read can only let too much through, and the test under the
  // lock decides. The negated form also turns away NaN.
  if (!(u < threshold(size))) {
    // Equal to a full list's threshold, it may still enter on its code.
    if (!(u == threshold(size) && u < 1.0)) return;
  }
  List& list = lists_[static_cast<std::size_t>(size - 1)];
  const std::lock_guard<std::mutex> lock(list.mutex);
  if (list.room == 0) return;
  const allsubsets::RankedSubset<double> entry{u, code};
  std::vector<allsubsets::RankedSubset<double>>& heap = list.heap;
  if (heap.size() == list.room && !before(entry, heap.front())) return;
  if (holds(list, code)) return;  // offered before
  if (heap.size() == list.room) {
    // The worst entry moves to the back, where its code is read before it is dropped.
    std::pop_heap(heap.begin(), heap.end(), before);
    removeCode(list, heap.back().code);
    heap.pop_back();
  }
  heap.push_back(entry);
  std::push_heap(heap.begin(), heap.end(), before);
  addCode(list, code);
  // A list with room for fewer than length_ entries holds every subset of its size, so its
  // threshold stays at 1.
  if (heap.size() == list.room && list.room == static_cast<std::size_t>(length_))
    thresholds_[static_cast<std::size_t>(size)].store(heap.front().u);
}

std::vector<std::vector<allsubsets::RankedSubset<double>>> BestLists::lists() const {
  std::vector<std::vector<allsubsets::RankedSubset<double>>> result;
  result.reserve(lists_.size());
  for (const List& list : lists_) {
    result.push_back(list.heap);
    std::sort(result.back().begin(), result.back().end(), before);
  }
  return result;
}

}  // namespace engines::bound
