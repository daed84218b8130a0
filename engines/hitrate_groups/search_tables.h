// What a search, or any part of it, found: the best rows overall and of
// each size, and the subsets left out.  Parts are merged in any order into
// the same tables (the rank order is total, the first subset left out is
// the earliest in binary counting order), so threads and processes can
// each keep their own and merge at the end.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/hitrate_groups/best_rows.h"

namespace engines::hitrate_groups {

// Subsets without hit counts: singular to working precision (a share of
// singularity.h at or below the tolerance), or with a subject whose
// removal leaves the SSCP singular.  Every superset of such a subset is
// one too.
struct LeftOutSubsets {
  std::uint64_t count = 0;
  std::vector<int> first;  // the earliest in binary counting order; empty when none
};

class SearchTables {
 public:
  SearchTables(int bestTotal = 0, int bestPerSize = 0, int largestSize = 0, int groups = 0);

  // A counted subset, to both tables.
  void offer(int total, const int* variables, int size, const int* hits) {
    overall_.offer(total, variables, size, hits);
    bySize_[static_cast<std::size_t>(size - 1)].offer(total, variables, size, hits);
  }
  bool mayEnter(int total, int size) const {
    return overall_.mayEnter(total, size) || bySize_[static_cast<std::size_t>(size - 1)].mayEnter(total, size);
  }
  // A row of another part's overall table, or of one of its size tables
  // (a process merging what the others found; each row once).
  void offerOverall(const SubsetHits& row) { overall_.offer(row); }
  void offerBySize(const SubsetHits& row) { bySize_.at(row.variables.size() - 1).offer(row); }
  // `count` subsets left out, the earliest of them `first` (increasing).
  void leaveOut(std::uint64_t count, const int* first, int size);
  void addCounted(std::uint64_t count) { counted_ += count; }

  // Everything `other` holds, as if offered here.
  void merge(const SearchTables& other);

  std::vector<SubsetHits> overall() const { return overall_.ranked(); }
  // [s - 1]: the best of size s, best first.
  std::vector<std::vector<SubsetHits>> bySize() const;
  const LeftOutSubsets& leftOut() const { return leftOut_; }
  std::uint64_t counted() const { return counted_; }

 private:
  BestRows overall_;
  std::vector<BestRows> bySize_;
  LeftOutSubsets leftOut_;
  std::uint64_t counted_ = 0;
};

}  // namespace engines::hitrate_groups
