// The exhaustive hit-rate search: every subset of the sequence evaluated by
// its leave-one-out hit rate and offered, in sequence order, to the two
// best-subset tables.  The subsets go in rounds: a round is generated,
// evaluated in chunks on any number of threads (or processes, each taking
// every n-th chunk), and merged in order, so that the tables are the same
// whatever shares the work.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engines/hitrate/best_tables.h"
#include "engines/hitrate/leave_one_out.h"
#include "engines/hitrate/subset_sequence.h"
#include "engines/workshare/task_pool.h"

namespace engines::hitrate {

struct HitRateSearchOptions {
  int bestTotal = 0;        // rows of the overall table
  int bestPerSize = 0;      // rows of each size in the per-size table
  std::vector<int> forced;  // variables every subset must hold
  int maxSize = 0;          // largest subset; 0 for every size
  int threads = 1;
};

struct SearchProgress {
  std::uint64_t evaluated = 0;         // subsets evaluated so far
  std::uint64_t total = 0;             // subsets the search evaluates
  const SubsetRecord* last = nullptr;  // the last of them
};

using ProgressCallback = std::function<void(const SearchProgress&)>;

// A subset of the round, with what its evaluation found.
struct RoundEntry {
  SubsetRecord record;
  bool leftOut = false;
};

class HitRateSearch {
 public:
  // Subsets per chunk: enough work to share out, few enough to balance.
  static constexpr std::size_t chunkSize = 16;

  HitRateSearch(const HitRateData& data, const HitRateSearchOptions& options);

  // How many subsets the search evaluates.
  std::uint64_t subsetCount() const { return total_; }

  // The next subsets of the sequence (at most `capacity`) into `round`;
  // returns how many, 0 at the end.
  std::size_t nextRound(std::vector<RoundEntry>& round, std::size_t capacity);

  // The chunks of a round of `count` subsets that share `share` of
  // `shares` evaluates: share, share + shares, ...; the k-th is
  // k * shares + share.
  static std::size_t chunksOfShare(std::size_t count, int share, int shares);

  // Evaluates the chunks of the round's share `share` on the pool's
  // threads.
  void evaluate(std::vector<RoundEntry>& round, std::size_t count, workshare::TaskPool& pool, int share = 0,
                int shares = 1);

  // Evaluates one chunk of the round with the work space of `worker`.
  void evaluateChunk(std::vector<RoundEntry>& round, std::size_t count, std::size_t chunk, int worker);

  // Offers the round's subsets to the tables, in order.
  void merge(const std::vector<RoundEntry>& round, std::size_t count);

  std::uint64_t evaluated() const { return evaluated_; }

  // The tables, the overall one ordered.
  BestTables finish();

 private:
  const HitRateData& data_;
  HitRateSearchOptions options_;
  SubsetSequence sequence_;
  std::uint64_t total_;
  std::uint64_t evaluated_ = 0;
  std::vector<std::unique_ptr<HitRateWorkspace>> workspaces_;
  std::vector<int> variables_;
  BestTables tables_;
};

// The whole search on one process: rounds of subsets on options.threads
// threads, `progress` called after each round.
BestTables runHitRateSearch(const HitRateData& data, const HitRateSearchOptions& options,
                            const ProgressCallback& progress = {});

}  // namespace engines::hitrate
