/*
 * Builds the two selectors, functions that turn a view of training records into one subset per
 * size. Each captures its choice by value, so it stays usable after the caller's struct is gone.
 * Both copy the rows into the form their search takes, a matrix of columns or accumulated SSCP
 * matrices, and keep the front entry of each size's list; a size whose list is empty keeps an
 * empty subset.
 */
#include "engines/validation/fold_selection.h"

#include <cstdint>

#include "engines/bound/bound.h"
#include "engines/hitrate_groups/group_search.h"
#include "engines/sscp/sscp.h"

namespace engines::validation {

namespace {

std::vector<double> priorsOf(const HitRateChoice& choice, const hitrate_groups::GroupedValues& values) {
  switch (choice.priors) {
    case rule::PriorKind::equal: return hitrate_groups::equalPriors(choice.groups);
    case rule::PriorKind::proportional: return hitrate_groups::proportionalPriors(values);
    case rule::PriorKind::given: break;
  }
  return choice.given;
}

// Bit v - 1 of the code stands for variable v, so the list comes out increasing: code 13, binary
// 1101, gives {1, 3, 4}, and code 0 gives none.
std::vector<int> membersOf(std::uint64_t code) {
  std::vector<int> members;
  for (int v = 1; code != 0; ++v, code >>= 1)
    if (code & 1) members.push_back(v);
  return members;
}

}  // namespace

Selector byHitRate(const HitRateChoice& choice) {
  return [choice](const rule::Records& training) {
    const std::size_t n = training.count;
    std::vector<double> columns(n * static_cast<std::size_t>(choice.variables));
    std::vector<int> group(n);
    for (std::size_t k = 0; k < n; ++k) {
      const double* record = training.record(k);
      // Each variable's values lie together, n apart from the next variable's: with n = 50, record
      // 3 of column 2 goes to 3 + 2 * 50 = 103.
      for (int j = 0; j < choice.variables; ++j) columns[k + static_cast<std::size_t>(j) * n] = record[j];
      group[k] = training.groupOf(k);
    }
    hitrate_groups::GroupedValues values;
    values.subjects = static_cast<int>(n);
    values.variables = choice.variables;
    values.groups = choice.groups;
    values.values = columns.data();
    values.leadingDimension = n;
    values.group = group.data();
    // Filled last, since proportional priors are computed from `values` itself.
    values.priors = priorsOf(choice, values);
    hitrate_groups::SearchOptions options;
    options.bestTotal = 0;
    // One subset per size is enough: only the front of each list is read below.
    options.bestPerSize = 1;
    options.forced = choice.forced;
    options.maxSize = choice.maxSize;
    options.threads = choice.threads;
    const hitrate_groups::GroupHitRateTables tables = hitrate_groups::runGroupHitRateSearch(values, options);
    Selection chosen(tables.bySize.size());
    for (std::size_t s = 0; s < tables.bySize.size(); ++s)
      if (!tables.bySize[s].empty()) chosen[s] = tables.bySize[s].front().variables;
    return chosen;
  };
}

Selector byLambda(const LambdaChoice& choice) {
  return [choice](const rule::Records& training) {
    sscp::SscpAccumulator sums(choice.variables, choice.groups);
    // The records number groups from 0, the accumulator from 1.
    for (std::size_t k = 0; k < training.count; ++k) sums.add(training.groupOf(k) + 1, training.record(k));
    const sscp::SscpMatrices matrices = sums.matrices();
    allsubsets::RankingOptions options = choice.options;
    options.bestPerSize = 1;
    const allsubsets::Ranking<double> ranking =
        choice.bound ? bound::rankByBound(matrices, options) : allsubsets::rankAllSubsets<double>(matrices, options);
    Selection chosen(ranking.bySize.size());
    for (std::size_t s = 0; s < ranking.bySize.size(); ++s)
      if (!ranking.bySize[s].empty()) chosen[s] = membersOf(ranking.bySize[s].front().code);
    return chosen;
  };
}

}  // namespace engines::validation
