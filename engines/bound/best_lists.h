// The best subsets of each size found so far by a search that runs on
// several threads: one list per size, ascending in U and, for equal
// ratios, in the order of the codes, as the all-subsets enumeration ranks
// them.  Each list's last ratio, once the list is full, is the threshold a
// subset must not exceed to enter it; the thresholds can be read at any
// time without a lock and only ever fall.  The lists hold exact ratios
// only, so whatever order the threads offer their subsets in, the lists
// end the same.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engines/allsubsets/all_subsets.h"

namespace engines::bound {

class BestLists {
 public:
  // Lists of `length` entries for the sizes minSize..maxSize of 1..order.
  BestLists(int order, int length, int minSize, int maxSize);

  // The largest ratio a subset of this size may have and still enter: the
  // last ratio of a full list, 1 before (a subset whose U is not below 1 is
  // never listed), and minus infinity for a size not listed.
  double threshold(int size) const {
    return thresholds_[static_cast<std::size_t>(size)].load(std::memory_order_relaxed);
  }

  void offer(int size, double u, std::uint64_t code);

  // [s-1]: the list of size s.
  std::vector<std::vector<allsubsets::RankedSubset<double>>> lists() const;

 private:
  // Each list is made once with room for what it can hold (the list's
  // length, or the subsets of its size when there are fewer): a heap whose
  // top is its last entry, and a table of the codes it holds, so that a
  // subset enters or leaves in logarithmic time and a subset offered twice
  // is kept once.
  struct List {
    std::mutex mutex;
    std::size_t room = 0;
    std::vector<allsubsets::RankedSubset<double>> heap;
    std::vector<std::uint64_t> codes;  // open addressing; 0 is no code (no subset is empty)
  };
  static bool holds(const List& list, std::uint64_t code);
  static void addCode(List& list, std::uint64_t code);
  static void removeCode(List& list, std::uint64_t code);

  int length_;
  std::unique_ptr<std::atomic<double>[]> thresholds_;  // [size], 0..order
  std::vector<List> lists_;                            // [size - 1]
};

}  // namespace engines::bound
