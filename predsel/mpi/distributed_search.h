// The hit-rate search shared by the processes of a group.  Every process
// reads the data and generates the same rounds of subsets; process r of R
// evaluates the chunks k of each round with k % R == r on its own threads;
// the first process gathers the hits, merges the round in order and alone
// gets the tables, the same tables one process finds.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>

#include "predsel/commands/hitrate_command.h"
#include "predsel/mpi/process_group.h"

namespace predsel::mpi {

class DistributedSearch : public HitRateSearchRunner {
 public:
  explicit DistributedSearch(const ProcessGroup& group) : group_(group) {}

  int processes() const override { return group_.size(); }

  void describeSearch(std::uint64_t options, std::uint64_t data) override {
    options_ = options;
    data_ = data;
  }

  // Agrees with the others to start (throwing the failure of another
  // process that could not), then searches.
  std::optional<engines::hitrate::BestTables> search(const engines::hitrate::HitRateData& data,
                                                     const engines::hitrate::HitRateSearchOptions& options,
                                                     const engines::hitrate::ProgressCallback& progress) override;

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
  std::uint64_t options_ = 0, data_ = 0;
};

}  // namespace predsel::mpi
