// The hit-rate search as a computation: data in memory and the search's
// settings in, a result value out, with nothing read, written or drawn.
// predsel hitrate renders the result (hitrate_report, hitrate_subjects,
// hitrate_picture); a binding or a cross-validation that repeats the whole
// search on each fold's training records calls it the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engines/hitrate_groups/group_search.h"
#include "engines/rule/linear_rule.h"
#include "predsel/input/grouped_data.h"

namespace predsel {

struct HitRateSettings {
  std::vector<int> forced;  // variables (from 1) every subset holds, any order
  int maxSize = 0;          // the largest subset; 0 for every size
  int best = 10;            // rows of the overall table
  int bestPerSize = 5;      // rows of each size's table
  int threads = 1;
  engines::rule::PriorKind priors = engines::rule::PriorKind::equal;
  std::vector<double> givenPriors;  // PriorKind::given: one per group, each in (0, 1), summing to 1
};

// The data as the engine takes them, column by column, holding their
// storage.
struct HitRateData {
  std::vector<double> columns;  // record i, variable j at i + N j
  std::vector<int> group;
  engines::hitrate_groups::GroupedValues values;  // views the two above; priors filled by the search
};

// The records of `rows` (a fold's training records, in that order) as data
// of their own, for searchHitRates: the same groups, predictors and names,
// each group's records counted again (a group left with fewer than two is
// refused by the search).
GroupedData recordsOf(const GroupedData& data, const std::vector<std::size_t>& rows);

// The records of `data` (all, or those of `rows` in that order: a fold's
// training records) as the engine takes them.
HitRateData hitRateDataOf(const GroupedData& data, const std::vector<std::size_t>* rows = nullptr);

struct HitRateResult {
  int variables = 0;  // p
  int groups = 0;     // G
  std::size_t subjects = 0;
  std::vector<std::size_t> groupSizes;
  std::vector<double> priors;  // per group, as the search used them
  std::vector<int> forced;     // increasing
  int maxSize = 0;             // as asked: 0 for every size
  int best = 0;
  int bestPerSize = 0;
  std::uint64_t evaluated = 0;                                           // subsets, counted or left out
  std::vector<engines::hitrate_groups::SubsetHits> overall;              // best first
  std::vector<std::vector<engines::hitrate_groups::SubsetHits>> bySize;  // [s - 1]: size s, best first
  engines::hitrate_groups::LeftOutSubsets leftOut;

  double percentOf(const engines::hitrate_groups::SubsetHits& row) const {
    return 100.0 * row.total / static_cast<double>(subjects);
  }
};

// Where the shares of the subset tree are evaluated: by default every share
// on this process's threads; predsel's MPI build shares them with other
// processes.
class HitRateSearchRunner {
 public:
  virtual ~HitRateSearchRunner() = default;

  // The processes that share the shares, each on its own threads.
  virtual int processes() const { return 1; }

  // What this process is about to search: checksums of the options that
  // shape the search and of the data it read, and the data's subjects and
  // predictors.  Processes that share a search compare them before it
  // starts.
  struct Description {
    std::uint64_t options = 0;
    std::uint64_t data = 0;
    std::uint64_t subjects = 0;
    std::uint64_t predictors = 0;
  };
  virtual void describeSearch(const Description& description) { (void)description; }

  // Every share's tables merged, on the process that reports them; nothing
  // on the others.
  virtual std::optional<engines::hitrate_groups::SearchTables> evaluate(
      const engines::hitrate_groups::GroupHitRateSearch& search,
      const engines::hitrate_groups::ProgressCallback& progress);
};

// The most subset classifications one search may take: subsets times
// subjects.  At about a nanosecond each for two groups and three for ten
// on one core, 1e15 are some days on 15 cores: beyond it a search is
// refused before it starts.
inline constexpr double mostClassifications = 1e15;

// The subsets of p variables with these forced ones (counted once each) up
// to maxSize (0: every size), saturating at the largest std::uint64_t.
std::uint64_t hitRateSubsetCount(int p, const std::vector<int>& forced, int maxSize);

// Each group's prior under `settings` for groups of these sizes.
std::vector<double> hitRatePriors(const HitRateSettings& settings, const std::vector<std::size_t>& groupSizes);

// Refuses (CommandError) what the search cannot do with these data and
// settings: fewer than two groups, a group of fewer than two records,
// values whose squares leave the range of doubles, more forced variables
// than the largest size, priors that are not one per group, a search of
// more than mostClassifications.
void checkHitRateSearch(const GroupedData& data, const HitRateSettings& settings);

// The search: checkHitRateSearch, then every share evaluated where
// `runner` says (nullptr: on this process).  Nothing on a process that
// does not report.
std::optional<HitRateResult> searchHitRates(const GroupedData& data, const HitRateSettings& settings,
                                            const engines::hitrate_groups::ProgressCallback& progress = {},
                                            HitRateSearchRunner* runner = nullptr);

// Each subject's leave-one-out classification for one subset (variables
// from 1) by the arithmetic of the search with these settings, so that its
// hits are those the tables list.
engines::hitrate_groups::SubjectClassification classifyHitRateSubjects(const GroupedData& data,
                                                                       const HitRateSettings& settings,
                                                                       const std::vector<int>& subset);

}  // namespace predsel
