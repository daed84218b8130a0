// The hit-rate search shared by the processes of a group.  Every process
// reads the data and builds the same search; process r of R evaluates the
// shares r, r + R, r + 2R, ... of the subset tree on its own threads; the
// first process gathers the others' tables, merges them into its own and
// alone gets the ranked tables, the same tables one process finds.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>

#include "predsel/commands/hitrate_search.h"
#include "predsel/mpi/process_group.h"

namespace predsel::mpi {

class DistributedSearch : public HitRateSearchRunner {
 public:
  explicit DistributedSearch(const ProcessGroup& group) : group_(group) {}

  int processes() const override { return group_.size(); }

  void describeSearch(const Description& description) override { description_ = description; }

  // Agrees with the others to start (throwing the failure of another
  // process that could not), then searches.
  std::optional<engines::hitrate_groups::SearchTables> evaluate(
      const engines::hitrate_groups::GroupHitRateSearch& search,
      const engines::hitrate_groups::ProgressCallback& progress) override;

  // Whether the processes have agreed whether to start; until then a
  // failure of this process must be told to the others.
  bool agreed() const { return agreed_; }

  // This process failed before the search: tells the others, then throws
  // the failure every process ends with (its own, if no process before it
  // failed).
  [[noreturn]] void failBeforeTheSearch(const std::exception_ptr& error);

 private:
  const ProcessGroup& group_;
  bool agreed_ = false;
  Description description_;
};

}  // namespace predsel::mpi
