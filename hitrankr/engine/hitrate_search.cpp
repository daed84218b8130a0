/*
 * Runs the hit-rate search over a sequence of predictor subsets in rounds. Each round is filled
 * serially from the sequence, evaluated in parallel chunks, then merged serially in sequence
 * order, so the order in which threads finish does not affect the tables. The round buffer is
 * reused, so the count passed along, not the vector's size, says how many entries are current.
 * Finishing comes last, because it moves the tables out.
 */
#include "hitrankr/engine/hitrate_search.h"

#include <algorithm>

namespace hitrankr::engine {

HitRateSearch::HitRateSearch(const HitRateData& data, const HitRateSearchOptions& options)
    : data_(data),
      options_(options),
      sequence_(data.predictorCount, options.forced, options.maxSize),
      total_(sequence_.count()) {
  // One workspace per worker, indexed by worker number in evaluate, so the pool passed there must
  // not have more workers than this.
  const int threads = std::max(1, options.threads);
  for (int t = 0; t < threads; ++t) workspaces_.push_back(std::make_unique<HitRateWorkspace>());
  variables_.reserve(static_cast<std::size_t>(data.predictorCount));
}

std::size_t HitRateSearch::nextRound(std::vector<RoundEntry>& round, std::size_t capacity) {
  if (round.size() < capacity) round.resize(capacity);
  std::size_t count = 0;
  while (count < capacity && sequence_.next(variables_)) {
    SubsetRecord& r = round[count].record;
    // Entries are reused from earlier rounds, so old hits and variables are cleared first.
    r = SubsetRecord{};
    r.size = static_cast<int>(variables_.size());
    for (int c = 0; c < r.size; ++c)
      r.variable[c] = static_cast<std::uint16_t>(variables_[static_cast<std::size_t>(c)]);
    round[count].leftOut = false;
    ++count;
  }
  return count;
}

void HitRateSearch::evaluate(std::vector<RoundEntry>& round, std::size_t count, workshare::TaskPool& pool, int share,
                             int shares) {
  // Rounded up, so a short last round still gets a chunk for its remainder. With 10 chunks and 4
  // shares, share 1 gets (10 - 1 + 3) / 4 = 3 chunks: 1, 5 and 9. Entries in other shares' chunks
  // stay as nextRound left them and need evaluating before merge.
  const std::size_t chunks = (count + chunkSize - 1) / chunkSize;
  // This share's chunks: share, share + shares, ...
  const std::size_t mine = chunks > static_cast<std::size_t>(share)
                               ? (chunks - static_cast<std::size_t>(share) + static_cast<std::size_t>(shares) - 1) /
                                     static_cast<std::size_t>(shares)
                               : 0;
  pool.run(mine, [&](std::size_t task, int worker) {
    const std::size_t chunk = task * static_cast<std::size_t>(shares) + static_cast<std::size_t>(share);
    HitRateWorkspace& workspace = *workspaces_[static_cast<std::size_t>(worker)];
    int variables[maximumOrder];
    const std::size_t end = std::min(count, (chunk + 1) * chunkSize);
    for (std::size_t k = chunk * chunkSize; k < end; ++k) {
      SubsetRecord& r = round[k].record;
      for (int c = 0; c < r.size; ++c) variables[c] = r.variable[c];
      int hits[2];
      round[k].leftOut = evaluateSubset(data_, workspace, variables, r.size, hits) == Evaluation::leftOut;
      // A left-out subset gets zeros, since hits starts uninitialised.
      r.hits[0] = round[k].leftOut ? 0 : hits[0];
      r.hits[1] = round[k].leftOut ? 0 : hits[1];
      r.total = r.hits[0] + r.hits[1];
    }
  });
}

void HitRateSearch::merge(const std::vector<RoundEntry>& round, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    const RoundEntry& entry = round[k];
    if (entry.leftOut) {
      // Tested before the increment, so the earliest left-out subset in sequence order is kept.
      if (tables_.leftOut.count == 0) tables_.leftOut.first = entry.record;
      ++tables_.leftOut.count;
      continue;
    }
    offerToBySize(tables_, entry.record, options_.bestPerSize);
    offerToOverall(tables_.overall, entry.record, options_.bestTotal);
  }
  // Left-out subsets count as evaluated too.
  evaluated_ += count;
}

BestTables HitRateSearch::finish() {
  sortByTotal(tables_.overall.data(), static_cast<int>(tables_.overall.size()));
  return std::move(tables_);
}

BestTables runHitRateSearch(const HitRateData& data, const HitRateSearchOptions& options,
                            const ProgressCallback& progress) {
  HitRateSearch search(data, options);
  workshare::TaskPool pool(std::max(1, options.threads));
  // A round gives every thread several chunks, so that none waits long for
  // the slowest.
  const std::size_t capacity = HitRateSearch::chunkSize * 8 * static_cast<std::size_t>(pool.threads());
  std::vector<RoundEntry> round;
  for (;;) {
    const std::size_t count = search.nextRound(round, capacity);
    if (count == 0) break;
    search.evaluate(round, count, pool);
    search.merge(round, count);
    // The record pointer refers into the round buffer, which the next round overwrites.
    if (progress) progress({search.evaluated(), search.subsetCount(), &round[count - 1].record});
  }
  return search.finish();
}

}  // namespace hitrankr::engine
