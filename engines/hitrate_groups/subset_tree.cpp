#include "engines/hitrate_groups/subset_tree.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace engines::hitrate_groups {

namespace {

constexpr std::uint64_t unbounded = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return a > unbounded - b ? unbounded : a + b; }

// Enough shares to keep every thread busy to the end (256 of them, when the
// tree is large enough), few enough that the list of them stays small for
// the largest trees, and none so large that its per-subset counts (a count
// per group for each subset of the share, on each thread) take much room:
// a share holds at most this many subsets, and its root one more.
constexpr std::uint64_t sharesWanted = 256;
constexpr std::uint64_t largestShare = 65536;

struct Splitter {
  int positions;
  const SubtreeSizes& sizes;
  std::uint64_t target;
  std::vector<Share>& shares;

  // The share of X's children from `first` to `last`, with X when asked.
  void emit(const std::vector<int>& path, int first, int last, bool root, std::uint64_t subsets) {
    if (subsets == 0) return;
    shares.push_back(Share{path, first, last, root, subsets});
  }

  // X: its free members `path`, the first position it may add `next`, the
  // room for `slots` more members; `real` unless X is the empty set.
  void split(std::vector<int>& path, int next, int slots, bool real) {
    const std::uint64_t all = sizes(positions - next, slots) - (real ? 0 : 1);
    if (all <= target || slots == 0) {
      emit(path, next, slots > 0 ? positions - 1 : next - 1, real, all);
      return;
    }
    // The children's subtrees shrink with their position: the large ones
    // come first and are split in turn, the rest go in runs.
    int v = next;
    for (; v < positions && sizes(positions - 1 - v, slots - 1) > target; ++v) {
      path.push_back(v);
      split(path, v + 1, slots - 1, true);
      path.pop_back();
    }
    bool root = real;
    int first = v;
    std::uint64_t run = root ? 1 : 0;
    for (; v < positions; ++v) {
      const std::uint64_t child = sizes(positions - 1 - v, slots - 1);
      if (v > first && run + child > target) {
        emit(path, first, v - 1, root, run);
        root = false;
        first = v;
        run = 0;
      }
      run += child;
    }
    emit(path, first, positions - 1, root, run);
  }
};

}  // namespace

VariableOrder orderVariables(int p, const std::vector<int>& forced, int maxSize) {
  std::vector<int> f = forced;
  for (int v : f)
    if (v < 1 || v > p)
      throw std::invalid_argument("forced variable " + std::to_string(v) + " is outside 1.." + std::to_string(p));
  std::sort(f.begin(), f.end());
  f.erase(std::unique(f.begin(), f.end()), f.end());
  VariableOrder order;
  order.variable = f;
  for (int v = 1; v <= p; ++v)
    if (!std::binary_search(f.begin(), f.end(), v)) order.variable.push_back(v);
  order.forced = static_cast<int>(f.size());
  order.depthLimit = maxSize <= 0 || maxSize > p ? p : maxSize;
  return order;
}

SubtreeSizes::SubtreeSizes(int candidates, int slots)
    : slots_(std::max(slots, 0)),
      table_(static_cast<std::size_t>(std::max(candidates, 0) + 1) * static_cast<std::size_t>(slots_ + 1), 0) {
  // size(c, s) = size(c - 1, s) + size(c - 1, s - 1): the subtrees with and
  // without the first candidate; size(c, 0) = size(0, s) = 1.
  for (int c = 0; c <= std::max(candidates, 0); ++c)
    for (int s = 0; s <= slots_; ++s) {
      std::uint64_t& entry =
          table_[static_cast<std::size_t>(c) * static_cast<std::size_t>(slots_ + 1) + static_cast<std::size_t>(s)];
      entry = c == 0 || s == 0 ? 1 : saturatingAdd((*this)(c - 1, s), (*this)(c - 1, s - 1));
    }
}

std::uint64_t SubtreeSizes::operator()(int candidates, int slots) const {
  if (slots < 0 || candidates < 0) return 0;
  if (slots > slots_) slots = slots_;
  return table_[static_cast<std::size_t>(candidates) * static_cast<std::size_t>(slots_ + 1) +
                static_cast<std::size_t>(slots)];
}

SubsetTree buildSubsetTree(int p, const std::vector<int>& forced, int maxSize) {
  SubsetTree tree;
  tree.order = orderVariables(p, forced, maxSize);
  const VariableOrder& order = tree.order;
  const int free = order.positions() - order.forced;
  const int freeSlots = order.depthLimit - order.forced;
  if (freeSlots < 0) return tree;  // the forced variables alone are too many
  tree.sizes = SubtreeSizes(free, freeSlots);
  const std::uint64_t all = tree.sizes(free, freeSlots) - (order.forced == 0 ? 1 : 0);
  if (all == unbounded || all > (std::uint64_t{1} << 62))
    throw std::invalid_argument("the subsets are too many to count; bound the size");
  tree.subsets = all;
  if (all == 0) return tree;
  tree.shareSize = std::clamp<std::uint64_t>(all / sharesWanted, 1, largestShare);
  // With forced variables their set is the root, a subset; without, the
  // root is the empty set, which is not.
  std::vector<int> path;
  Splitter splitter{order.positions(), tree.sizes, tree.shareSize, tree.shares};
  splitter.split(path, order.forced, freeSlots, order.forced > 0);
  std::stable_sort(tree.shares.begin(), tree.shares.end(),
                   [](const Share& a, const Share& b) { return a.subsets > b.subsets; });
  return tree;
}

}  // namespace engines::hitrate_groups
