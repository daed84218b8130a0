// Everything the search's threads share and only read: the subset tree and
// its shares, the data as pooled deviations, the blocks of subjects and the
// constants of the classification rule.
#pragma once

#include <vector>

#include "engines/hitrate_groups/grouped_values.h"
#include "engines/hitrate_groups/pooled_deviations.h"
#include "engines/hitrate_groups/subject_refit.h"
#include "engines/hitrate_groups/subset_tree.h"

namespace engines::hitrate_groups {

struct SearchOptions {
  int bestTotal = 0;        // rows of the overall table
  int bestPerSize = 0;      // rows of each size's table
  std::vector<int> forced;  // variables (from 1) every subset holds
  int maxSize = 0;          // the largest subset; 0 for every size
  int threads = 1;
  // Doubles per vector instruction: 0 for the widest the processor offers,
  // or 2, 4 or 8.  The results are the same bits on each.
  int vectorLanes = 0;
};

// Subjects walked down a share together, at most: their residuals at every
// level of the tree stay in the core's cache.
inline constexpr int subjectsPerBlock = 512;

// Consecutive slots of one group's subjects.
struct SubjectBlock {
  int group = 0;
  int firstSlot = 0;
  int lanes = 0;  // slots, a multiple of laneBlock
};

struct SearchPlan {
  SubsetTree tree;
  PooledDeviations data;
  RefitData refit;  // the values themselves, for the subjects refitted
  std::vector<SubjectBlock> blocks;
  int blockLanes = 0;            // of the largest block
  std::vector<double> logPrior;  // per group
  // Per group g: the other groups in order, and their log priors.
  std::vector<std::vector<int>> others;
  std::vector<std::vector<double>> otherLogPrior;
  std::vector<double> removal;  // c = n_g / (n_g - 1) per group
  double halfK = 0.0;           // (N - 1 - G) / 2
  int bestTotal = 0;
  int bestPerSize = 0;
  int threads = 1;
  int vectorLanes = 0;
};

// Checks the data (checkGroupedValues) and the options, and prepares the
// search; throws std::invalid_argument with the fault.
SearchPlan planSearch(const GroupedValues& data, const SearchOptions& options);

}  // namespace engines::hitrate_groups
