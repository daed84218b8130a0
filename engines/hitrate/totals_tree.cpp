/*
 * A segment tree over the totals, held as two parallel arrays of minima and maxima that change
 * together. push and set write a leaf, and update carries it up to the root. The searches descend
 * from the root and drop a subtree as soon as its extreme rules out a match.
 */
#include "engines/hitrate/totals_tree.h"

#include <algorithm>
#include <limits>

namespace engines::hitrate {

namespace {

// No int lies above the first or below the second, so an unused leaf matches no search and leaves
// its parent's extremes unchanged.
constexpr int noLeast = std::numeric_limits<int>::max();
constexpr int noGreatest = std::numeric_limits<int>::min();

}  // namespace

void TotalsTree::grow() {
  const std::size_t leaves = leaves_ == 0 ? 16 : 2 * leaves_;
  std::vector<int> least(2 * leaves, noLeast), greatest(2 * leaves, noGreatest);
  for (std::size_t k = 0; k < size_; ++k) {
    least[leaves + k] = least_[leaves_ + k];
    greatest[leaves + k] = greatest_[leaves_ + k];
  }
  // Doubling the leaves renumbers the nodes, so the inner ones are rebuilt, children before
  // parents.
  for (std::size_t node = leaves - 1; node >= 1; --node) {
    least[node] = std::min(least[2 * node], least[2 * node + 1]);
    greatest[node] = std::max(greatest[2 * node], greatest[2 * node + 1]);
  }
  least_.swap(least);
  greatest_.swap(greatest);
  leaves_ = leaves;
}

void TotalsTree::update(std::size_t position) {
  // With 16 leaves, position 5 is leaf 21, and nodes 10, 5, 2 and 1 are refreshed.
  for (std::size_t node = (leaves_ + position) / 2; node >= 1; node /= 2) {
    least_[node] = std::min(least_[2 * node], least_[2 * node + 1]);
    greatest_[node] = std::max(greatest_[2 * node], greatest_[2 * node + 1]);
  }
}

void TotalsTree::push(int total) {
  if (size_ == leaves_) grow();
  // Raised only after grow, which copies size_ leaves out of the old arrays.
  ++size_;
  set(size_ - 1, total);
}

void TotalsTree::set(std::size_t position, int total) {
  least_[leaves_ + position] = total;
  greatest_[leaves_ + position] = total;
  update(position);
}

template <bool below>
std::size_t TotalsTree::first(std::size_t node, std::size_t low, std::size_t high, std::size_t from, int total) const {
  if (high <= from) return none;
  if (below ? !(least_[node] < total) : !(greatest_[node] > total)) return none;
  if (high - low == 1) return low;
  const std::size_t middle = low + (high - low) / 2;
  // The left half may pass the test above only through a row before from and still yield none;
  // then the right half is tried.
  const std::size_t left = first<below>(2 * node, low, middle, from, total);
  return left != none ? left : first<below>(2 * node + 1, middle, high, from, total);
}

std::size_t TotalsTree::firstBelow(std::size_t from, int total) const {
  return size_ == 0 ? none : first<true>(1, 0, leaves_, from, total);
}

std::size_t TotalsTree::firstAbove(std::size_t from, int total) const {
  return size_ == 0 ? none : first<false>(1, 0, leaves_, from, total);
}

}  // namespace engines::hitrate
