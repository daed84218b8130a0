// A table of the best rows offered to it, at most `limit` of them, in the
// rank order of subset_rows.h.  Its room grows with the rows it keeps, so
// a large limit costs memory only when that many rows come.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/hitrate_groups/subset_rows.h"

namespace engines::hitrate_groups {

class BestRows {
 public:
  // Rows of at most `largestSize` variables and `groups` hit counts.
  BestRows(int limit = 0, int largestSize = 0, int groups = 0);

  int limit() const { return limit_; }
  std::size_t size() const { return heap_.size(); }

  // False when a row of this total and size cannot enter, whatever its
  // variables: a quick look before the row is put together.
  bool mayEnter(int total, int size) const;

  // Keeps the row if it ranks among the best `limit` offered so far.
  // `variables` increasing, `hits` one per group.
  void offer(int total, const int* variables, int size, const int* hits);
  void offer(const SubsetHits& row);

  // The rows kept, best first.
  std::vector<SubsetHits> ranked() const;

 private:
  struct Entry {
    int total;
    int size;
    std::uint32_t slot;
  };
  const int* variablesOf(const Entry& e) const { return storage_.data() + static_cast<std::size_t>(e.slot) * stride_; }
  bool above(const Entry& a, const Entry& b) const;  // a ranks above b
  int limit_;
  int largestSize_;
  int groups_;
  std::size_t stride_;
  std::vector<Entry> heap_;   // the worst row on top
  std::vector<int> storage_;  // per slot: the variables, then the hits
};

}  // namespace engines::hitrate_groups
