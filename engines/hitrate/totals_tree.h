// The totals of a table's rows by position, kept so that the first row
// after a position whose total is below (or above) a value is found in
// logarithmic time: the best tables' carrying pass and their exchange sort
// then cost a few steps per row moved instead of a pass over the table.
#pragma once

#include <cstddef>
#include <vector>

namespace engines::hitrate {

class TotalsTree {
 public:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  std::size_t size() const { return size_; }
  void push(int total);
  void set(std::size_t position, int total);

  // The first position at or after `from` whose total is below (above)
  // `total`, or none.
  std::size_t firstBelow(std::size_t from, int total) const;
  std::size_t firstAbove(std::size_t from, int total) const;

 private:
  template <bool below>
  std::size_t first(std::size_t node, std::size_t low, std::size_t high, std::size_t from, int total) const;
  void grow();
  void update(std::size_t position);

  std::size_t size_ = 0;
  std::size_t leaves_ = 0;  // a power of two, or 0
  // Node 1 is the root, node k has children 2k and 2k + 1, the leaves are
  // leaves_ .. 2 leaves_ - 1: the least and the greatest total below each.
  std::vector<int> least_, greatest_;
};

}  // namespace engines::hitrate
