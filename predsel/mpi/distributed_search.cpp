/*
 * Runs one search across the group: the processes agree to start, compare outlines of what they
 * are about to search, evaluate their own shares, and send their tables to process 0. The
 * agreement, the comparison and the gathering are collective MPI calls, so every process must
 * reach them in the same order. A failure before evaluate goes through failBeforeTheSearch, which
 * joins the same agreement from the failing side. The description must be set before evaluate,
 * since the comparison uses it.
 */
#include "predsel/mpi/distributed_search.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "predsel/command_error.h"
#include "predsel/mpi/agreement.h"
#include "predsel/mpi/table_message.h"

namespace predsel::mpi {

namespace {

// What every process must see alike for the shares to be the same (the
// checksums of the options that shape the search and of the data).
struct Outline {
  std::uint64_t subsets = 0;
  std::uint64_t shares = 0;
  std::uint64_t subjects = 0;
  std::uint64_t predictors = 0;
  std::uint64_t options = 0;
  std::uint64_t data = 0;
};
// An Outline travels as plain 64-bit words, so a new field needs this count raised; the
// static_assert below stops the build otherwise.
constexpr int outlineWords = 6;

// The outlines of every process, which must agree.
void checkSameSearch(const ProcessGroup& group, const Outline& mine) {
  std::vector<Outline> all(static_cast<std::size_t>(group.size()));
  static_assert(sizeof(Outline) == outlineWords * sizeof(std::uint64_t));
  MPI_Allgather(&mine, outlineWords, MPI_UINT64_T, all.data(), outlineWords, MPI_UINT64_T, group.comm());
  const Outline& first = all.front();
  // Every process scans the same gathered outlines in the same order, so all throw the same error
  // or none does, and nobody is left waiting in the gathering.
  for (std::size_t r = 0; r < all.size(); ++r) {
    const Outline& o = all[r];
    // Options come first because other options could also change the counts compared below, and
    // the message would then blame the data.
    if (o.options != first.options)
      throw CommandError::failed(group.name(static_cast<int>(r)) + " was given other options than " + group.name(0) +
                                 " (the columns, groups, predictors, priors, forced variables or table lengths): "
                                 "every process must run the same search");
    if (o.subjects != first.subjects || o.predictors != first.predictors)
      throw CommandError::failed(group.name(static_cast<int>(r)) + " read other data than " + group.name(0) + " (" +
                                 counted(static_cast<std::size_t>(o.subjects), "subject") + " and " +
                                 counted(static_cast<std::size_t>(o.predictors), "predictor") + ", against " +
                                 std::to_string(first.subjects) + " and " + std::to_string(first.predictors) +
                                 "): every process must read the same file");
    if (o.data != first.data || o.subsets != first.subsets || o.shares != first.shares)
      throw CommandError::failed(group.name(static_cast<int>(r)) + " read other data than " + group.name(0) +
                                 " (as many subjects and predictors, other values, groups or names): every process "
                                 "must read the same file");
  }
}

// Every other process's tables, merged into the first process's own.
void gatherTables(const ProcessGroup& group, engines::hitrate_groups::SearchTables& tables) {
  // Process 0 sends nothing, since its own tables are the ones the others are merged into.
  const std::vector<std::int64_t> mine = group.reports() ? std::vector<std::int64_t>() : tableMessage(tables);
  const int length = static_cast<int>(mine.size());
  std::vector<int> lengths(static_cast<std::size_t>(group.size()));
  // The lengths go ahead of the tables because MPI_Gatherv needs the size and offset of each part
  // on the receiving process.
  MPI_Gather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, group.comm());
  std::vector<int> offsets(lengths.size());
  std::vector<std::int64_t> all;
  if (group.reports()) {
    std::size_t total = 0;
    for (std::size_t r = 0; r < lengths.size(); ++r) {
      // Lengths 0, 5, 7 give offsets 0, 0, 5 and a total of 12.
      offsets[r] = static_cast<int>(total);
      total += static_cast<std::size_t>(lengths[r]);
    }
    all.resize(total);
  }
  MPI_Gatherv(mine.data(), length, MPI_INT64_T, all.data(), lengths.data(), offsets.data(), MPI_INT64_T, 0,
              group.comm());
  if (!group.reports()) return;
  for (std::size_t r = 1; r < lengths.size(); ++r)
    mergeTableMessage(tables, all.data() + offsets[r], static_cast<std::size_t>(lengths[r]));
}

}  // namespace

std::optional<engines::hitrate_groups::SearchTables> DistributedSearch::evaluate(
    const engines::hitrate_groups::GroupHitRateSearch& search,
    const engines::hitrate_groups::ProgressCallback& progress) {
  // Set before the agreement itself, so that an error from it or from the comparison, which all
  // processes meet alike, is passed on by the caller instead of starting a second agreement that
  // nobody would join.
  agreed_ = true;
  if (const std::optional<AgreedFailure> agreed = agreeToStart(group_, std::nullopt)) endWith(agreed->failure);
  checkSameSearch(group_, {search.subsetCount(), search.shareCount(), description_.subjects, description_.predictors,
                           description_.options, description_.data});
  // From here on every process takes part in the gathering, or none does.
  try {
    engines::hitrate_groups::SearchTables tables = search.evaluateShares(
        static_cast<std::size_t>(group_.rank()), static_cast<std::size_t>(group_.size()), progress);
    gatherTables(group_, tables);
    if (!group_.reports()) return std::nullopt;
    return tables;
  } catch (...) {
    // The others wait for this process's tables: stop them all.
    group_.tellTheUser("predsel: " + group_.name(group_.rank()) + ": " + failureOf(std::current_exception()).message);
    group_.abortAll(1);
  }
}

void DistributedSearch::failBeforeTheSearch(const std::exception_ptr& error) {
  agreed_ = true;
  // Pairs with the agreeToStart call in evaluate on the processes that are ready. The result holds
  // a value as long as failureOf gives a nonzero status, because this process's own failure is
  // among those compared.
  const std::optional<AgreedFailure> agreed = agreeToStart(group_, failureOf(error));
  // The first process that failed ends as it would alone.
  if (agreed->from == group_.rank()) std::rethrow_exception(error);
  // If processes 1 and 3 both fail, process 3 gets here and ends with the status of process 1; its
  // own error is dropped.
  endWith(agreed->failure);
}

}  // namespace predsel::mpi
