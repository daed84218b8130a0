/*
 * Compares two subsets from their largest members downward, and ranks rows by it once totals and
 * sizes tie.
 */
#include "engines/hitrate_groups/subset_rows.h"

namespace engines::hitrate_groups {

bool earlierInCounting(const int* a, int aSize, const int* b, int bSize) {
  int i = aSize - 1;
  int j = bSize - 1;
  while (i >= 0 && j >= 0 && a[i] == b[j]) {
    --i;
    --j;
  }
  if (i < 0) return j >= 0;  // a's members are all b's largest: b has more
  if (j < 0) return false;
  // {1,3} against {2,3}: the 3s cancel, then 1 < 2 puts {1,3} first.
  return a[i] < b[j];
}

bool ranksAbove(int aTotal, const int* a, int aSize, int bTotal, const int* b, int bSize) {
  if (aTotal != bTotal) return aTotal > bTotal;
  if (aSize != bSize) return aSize < bSize;
  return earlierInCounting(a, aSize, b, bSize);
}

}  // namespace engines::hitrate_groups
