// predsel hitrate: every subset ranked by its leave-one-out hit rate.
#pragma once

#include <cstdint>
#include <optional>

#include "engines/hitrate/hitrate_search.h"
#include "predsel/requests.h"

namespace predsel {

// Where the subsets are evaluated: on this process's threads, unless
// predsel's MPI build shares them with other processes.
class HitRateSearchRunner {
 public:
  virtual ~HitRateSearchRunner() = default;

  // The processes that share the subsets, each on its own threads.
  virtual int processes() const = 0;

  // What this process is about to search, as checksums of the options that
  // shape the search and of the data it read: processes that share a
  // search compare them before it starts.
  virtual void describeSearch(std::uint64_t options, std::uint64_t data) {
    (void)options;
    (void)data;
  }

  // The tables of the whole search on the process that reports them;
  // nothing on the others, which then end without writing anything.
  virtual std::optional<engines::hitrate::BestTables> search(const engines::hitrate::HitRateData& data,
                                                             const engines::hitrate::HitRateSearchOptions& options,
                                                             const engines::hitrate::ProgressCallback& progress) = 0;
};

// Runs the search and writes its reports; returns the exit status.  Bad
// data and usage errors leave as CommandErrors.
int runHitRate(const HitRateRequest& request);
int runHitRate(const HitRateRequest& request, HitRateSearchRunner& runner);

}  // namespace predsel
