/*
 * Evaluates the hit counts of a sequence of variable subsets on several threads and collects the
 * best in two tables. Subsets travel in rounds: nextRound generates them, evaluateChunk fills in
 * their hits and merge offers them to the tables. The sequence and the tables are shared without a
 * lock, so only evaluation may be spread over threads. Rounds must be merged in the order they
 * were generated, and finish comes last.
 */
#include "engines/hitrate/hitrate_search.h"

#include <algorithm>

namespace engines::hitrate {

HitRateSearch::HitRateSearch(const HitRateData& data, const HitRateSearchOptions& options)
    : data_(data),
      options_(options),
      sequence_(data.predictorCount, options.forced, options.maxSize),
      total_(sequence_.count()) {
  const int threads = std::max(1, options.threads);
  // One workspace per worker: evaluateChunk picks it by worker number, so a pool used with this
  // search must not number its workers beyond this count.
  for (int t = 0; t < threads; ++t) workspaces_.push_back(std::make_unique<HitRateWorkspace>());
  variables_.reserve(static_cast<std::size_t>(data.predictorCount));
}

// Refills the entries in place and returns how many are valid. A count below the capacity means
// the sequence ran out, and the entries after it are stale.
std::size_t HitRateSearch::nextRound(std::vector<RoundEntry>& round, std::size_t capacity) {
  if (round.size() < capacity) round.resize(capacity);
  std::size_t count = 0;
  while (count < capacity && sequence_.next(variables_)) {
    SubsetRecord& r = round[count].record;
    // Clears the variables and hits that the entry still holds from an earlier round.
    r = SubsetRecord{};
    r.size = static_cast<int>(variables_.size());
    for (int c = 0; c < r.size; ++c)
      r.variable[c] = static_cast<std::uint16_t>(variables_[static_cast<std::size_t>(c)]);
    round[count].leftOut = false;
    ++count;
  }
  return count;
}

// Writes only to its own chunk's entries and its worker's workspace, so different chunks can run
// at the same time under different workers. The last chunk may be short.
void HitRateSearch::evaluateChunk(std::vector<RoundEntry>& round, std::size_t count, std::size_t chunk, int worker) {
  HitRateWorkspace& workspace = *workspaces_[static_cast<std::size_t>(worker)];
  int variables[maximumOrder];
  const std::size_t end = std::min(count, (chunk + 1) * chunkSize);
  for (std::size_t k = chunk * chunkSize; k < end; ++k) {
    SubsetRecord& r = round[k].record;
    for (int c = 0; c < r.size; ++c) variables[c] = r.variable[c];
    int hits[2];
    round[k].leftOut = evaluateSubset(data_, workspace, variables, r.size, hits) == Evaluation::leftOut;
    // The hits of a subset left out are not used; zeros keep its record defined.
    r.hits[0] = round[k].leftOut ? 0 : hits[0];
    r.hits[1] = round[k].leftOut ? 0 : hits[1];
    r.total = r.hits[0] + r.hits[1];
  }
}

// Counts the chunks share, share + shares, share + 2 shares and so on. With 10 chunks and 4
// shares, share 1 gets (10 - 1 + 3) / 4 = 3 chunks: 1, 5 and 9.
std::size_t HitRateSearch::chunksOfShare(std::size_t count, int share, int shares) {
  const std::size_t chunks = (count + chunkSize - 1) / chunkSize;
  return chunks > static_cast<std::size_t>(share)
             ? (chunks - static_cast<std::size_t>(share) + static_cast<std::size_t>(shares) - 1) /
                   static_cast<std::size_t>(shares)
             : 0;
}

void HitRateSearch::evaluate(std::vector<RoundEntry>& round, std::size_t count, workshare::TaskPool& pool, int share,
                             int shares) {
  pool.run(chunksOfShare(count, share, shares), [&](std::size_t task, int worker) {
    evaluateChunk(round, count, task * static_cast<std::size_t>(shares) + static_cast<std::size_t>(share), worker);
  });
}

// Goes through the entries in generated order whichever thread finished first, so ties and the
// first subset left out do not depend on timing.
void HitRateSearch::merge(const std::vector<RoundEntry>& round, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    const RoundEntry& entry = round[k];
    if (entry.leftOut) {
      if (tables_.leftOut.count == 0) tables_.leftOut.first = entry.record;
      ++tables_.leftOut.count;
      continue;
    }
    offerToBySize(tables_, entry.record, options_.bestPerSize);
    offerToOverall(tables_, entry.record, options_.bestTotal);
  }
  evaluated_ += count;
}

// Moves the tables out, so nothing can be merged or finished after it.
BestTables HitRateSearch::finish() {
  sortByTotal(tables_.overall.data(), static_cast<int>(tables_.overall.size()));
  return std::move(tables_);
}

BestTables runHitRateSearch(const HitRateData& data, const HitRateSearchOptions& options,
                            const ProgressCallback& progress) {
  HitRateSearch search(data, options);
  workshare::TaskPool pool(std::max(1, options.threads));
  // While the threads evaluate one round, one task merges the round before
  // it and generates the round after it, so that no thread waits for that
  // work.  The first round is generated before any thread can start, so it
  // gives each thread one chunk; the rounds then double until each gives
  // every thread many chunks, so that the threads seldom wait at the end of
  // a round for the slowest of them.
  const std::size_t threads = static_cast<std::size_t>(pool.threads());
  // With 4 threads the rounds grow from 4 chunks through 8 and 16 up to 256.
  const std::size_t largestRound = HitRateSearch::chunkSize * 64 * threads;
  std::size_t capacity = HitRateSearch::chunkSize * threads;
  std::vector<RoundEntry> previous, current, next;
  // Room for the largest round from the start, so that growing a round
  // never moves it.
  for (std::vector<RoundEntry>* round : {&previous, &current, &next}) round->reserve(largestRound);
  std::size_t previousCount = 0;
  std::size_t currentCount = search.nextRound(current, capacity);
  // Runs once more after the last subsets are evaluated, with task 0 alone, to merge that final
  // round.
  while (currentCount > 0 || previousCount > 0) {
    std::size_t nextCount = 0;
    capacity = std::min(2 * capacity, largestRound);
    const std::size_t chunks = (currentCount + HitRateSearch::chunkSize - 1) / HitRateSearch::chunkSize;
    // Task 0 alone touches the previous and next rounds, the sequence and the tables, while the
    // other tasks share the current round. The swaps below rely on all of them having ended when
    // run returns.
    pool.run(chunks + 1, [&](std::size_t task, int worker) {
      if (task == 0) {
        if (previousCount > 0) search.merge(previous, previousCount);
        nextCount = search.nextRound(next, capacity);
      } else {
        search.evaluateChunk(current, currentCount, task - 1, worker);
      }
    });
    if (progress && previousCount > 0)
      progress({search.evaluated(), search.subsetCount(), &previous[previousCount - 1].record});
    // Rotates the three buffers: current becomes previous, next becomes current, and the merged
    // round is reused for generation.
    std::swap(previous, current);
    std::swap(current, next);
    previousCount = currentCount;
    currentCount = nextCount;
  }
  return search.finish();
}

}  // namespace engines::hitrate
