// The leave-one-out hit rate of every subset of the predictors, for any
// number of groups: each subject classified by the linear discriminant
// rule computed without it (classification_rule.h), every subset visited
// as a node of the subset tree (subset_tree.h) with its factor and each
// subject's forward-solved deviation extended by one component from its
// parent's, the tree's shares walked on any number of threads and their
// tables merged, the same bits whatever the threads.
//
// For processes that share a search: each builds the same
// GroupHitRateSearch, evaluates the shares `rank`, `rank + processes`, ...
// (evaluateShares), one of them merges every process's tables (their rows
// with SearchTables::offerOverall and offerBySize, their left-out subsets
// with leaveOut, their counts with addCounted) and calls finish.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engines/hitrate_groups/grouped_values.h"
#include "engines/hitrate_groups/search_plan.h"
#include "engines/hitrate_groups/search_tables.h"

namespace engines::hitrate_groups {

struct GroupHitRateTables {
  std::vector<SubsetHits> overall;              // the best whatever their size, best first
  std::vector<std::vector<SubsetHits>> bySize;  // [s - 1]: the best of size s, best first
  LeftOutSubsets leftOut;
  std::uint64_t evaluated = 0;  // every subset of the search, counted or left out
};

struct SearchProgress {
  std::uint64_t evaluated = 0;  // subsets of the shares finished so far
  std::uint64_t total = 0;      // subsets of the shares asked for
};

// Called now and then on the thread that runs the search.
using ProgressCallback = std::function<void(const SearchProgress&)>;

// Each subject's classification for one subset.
struct SubjectClassification {
  enum class Outcome {
    counted,
    singularSubset,          // the subset's SSCP is singular: nothing is classified
    singularWithoutSubject,  // some subjects' removal leaves it singular: those have no class
  };
  Outcome outcome = Outcome::counted;
  std::vector<int> hits;  // per group (counted subjects only)
  // Per subject, in the caller's order: the group assigned (-1 when
  // undefined), and per group h at [i * G + h] the squared Mahalanobis
  // distance without the subject, the score ln(prior_h) - D_h / 2 the
  // classes are decided on, and the posterior probability (NaN when
  // undefined).  For two groups, score[0] - score[1] less ln(prior_0 /
  // prior_1) is the discriminant score, positive towards the first group.
  std::vector<int> assigned;
  std::vector<double> distance;
  std::vector<double> score;
  std::vector<double> posterior;
};

class GroupHitRateSearch {
 public:
  // Prepares the search; throws std::invalid_argument naming a fault of
  // the data or the options.
  GroupHitRateSearch(const GroupedValues& data, const SearchOptions& options);
  ~GroupHitRateSearch();
  GroupHitRateSearch(const GroupHitRateSearch&) = delete;
  GroupHitRateSearch& operator=(const GroupHitRateSearch&) = delete;

  std::uint64_t subsetCount() const;
  std::size_t shareCount() const;
  std::uint64_t subsetsOfShare(std::size_t share) const;

  // Empty tables of the search's sizes, to merge parts into.
  SearchTables emptyTables() const;

  // The shares first, first + stride, first + 2 stride, ... on the
  // options' threads.
  SearchTables evaluateShares(std::size_t first, std::size_t stride, const ProgressCallback& progress = {}) const;

  // The ranked tables of everything merged into `tables`.
  GroupHitRateTables finish(const SearchTables& tables) const;

  // Each subject's classification for the subset of `variables` (from 1,
  // any order, any size), by the same arithmetic as the search.
  SubjectClassification classify(const std::vector<int>& variables) const;

 private:
  std::unique_ptr<SearchPlan> plan_;
};

// The whole search on this process.
GroupHitRateTables runGroupHitRateSearch(const GroupedValues& data, const SearchOptions& options,
                                         const ProgressCallback& progress = {});

}  // namespace engines::hitrate_groups
