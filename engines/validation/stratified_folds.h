// Records dealt into K folds group by group, for each of R repeats: each
// group's records, in the caller's order, shuffled by the fold sequence
// (Fisher and Yates: from the last place down, each swapped with a place
// at or below it) and dealt in turn to folds 0, 1, ..., K - 1, the next
// group going on where the last one stopped.  Each repeat shuffles the
// groups afresh from the caller's order.  So each group's records are
// shared among the folds as evenly as they can be (their counts in two
// folds differ by one at most), and so are all the records.  One sequence,
// started from the seed, deals repeat 1, then repeat 2, ...: the folds of
// K x 1 are the first repeat's of K x R.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engines::validation {

struct FoldPlan {
  int folds = 10;          // K, at least 2
  int repeats = 1;         // R, at least 1
  std::uint64_t seed = 0;  // what starts the sequence
};

// The seed a run takes when none is given.
inline constexpr std::uint64_t defaultSeed = 1;

// [r][i]: the fold (0 to K - 1) of record i in repeat r.  `group` holds
// each record's group, 0 to groups - 1.  Throws std::invalid_argument when
// K is below 2 or above the smallest group's size (some fold would hold
// none of that group), R is below 1, or a group is empty or out of range.
std::vector<std::vector<int>> stratifiedFolds(const int* group, std::size_t records, int groups, const FoldPlan& plan);

}  // namespace engines::validation
