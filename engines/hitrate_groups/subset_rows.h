// The rows of the search's tables and the one order they are ranked in.
//
// Rows are ranked by total hits, most first; among equal totals the
// smaller subset first (it classifies as well with fewer variables); among
// subsets of one size, the one earlier in binary counting order (variable
// 1 the least significant digit: {1}, {2}, {1,2}, {3}, ...), that is the
// one whose largest variable not in the other is smaller.  The order is
// total, so the best rows of any set do not depend on the order they were
// offered in, and threads and processes can merge their tables in any
// order.
#pragma once

#include <cstdint>
#include <vector>

namespace engines::hitrate_groups {

struct SubsetHits {
  std::vector<int> variables;  // from 1, increasing
  std::vector<int> hits;       // per group, in the order of the groups
  int total = 0;
};

// a before b in binary counting order; both increasing.
bool earlierInCounting(const int* a, int aSize, const int* b, int bSize);

// a ranks above b.
bool ranksAbove(int aTotal, const int* a, int aSize, int bTotal, const int* b, int bSize);
inline bool ranksAbove(const SubsetHits& a, const SubsetHits& b) {
  return ranksAbove(a.total, a.variables.data(), static_cast<int>(a.variables.size()), b.total, b.variables.data(),
                    static_cast<int>(b.variables.size()));
}

}  // namespace engines::hitrate_groups
