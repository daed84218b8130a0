#include "predsel/mpi/distributed_search.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "predsel/command_error.h"
#include "predsel/mpi/agreement.h"

namespace predsel::mpi {

namespace {

// Chunks a round gives each thread of the busiest process: enough that the
// round's exchange costs little beside its evaluation and that a slow
// chunk is evened out by the others, few enough that the progress moves.
constexpr std::size_t chunksPerThread = 64;

// What every process must see alike for the rounds to be the same (the
// checksums of the options that shape the search and of the data), and
// its threads.
struct Outline {
  std::uint64_t subsets = 0;
  std::uint64_t subjects = 0;
  std::uint64_t predictors = 0;
  std::uint64_t threads = 0;
  std::uint64_t options = 0;
  std::uint64_t data = 0;
};
constexpr int outlineWords = 6;

// The outlines of every process, which must agree; returns the most
// threads any process runs.
int checkSameSearch(const ProcessGroup& group, const Outline& mine) {
  std::vector<Outline> all(static_cast<std::size_t>(group.size()));
  static_assert(sizeof(Outline) == outlineWords * sizeof(std::uint64_t));
  MPI_Allgather(&mine, outlineWords, MPI_UINT64_T, all.data(), outlineWords, MPI_UINT64_T, group.comm());
  const Outline& first = all.front();
  int threads = 1;
  for (std::size_t r = 0; r < all.size(); ++r) {
    const Outline& o = all[r];
    if (o.options != first.options)
      throw CommandError::failed(group.name(static_cast<int>(r)) + " was given other options than " + group.name(0) +
                                 " (the columns, groups, predictors, priors, forced variables or table lengths): "
                                 "every process must run the same search");
    if (o.subsets != first.subsets || o.subjects != first.subjects || o.predictors != first.predictors)
      throw CommandError::failed(group.name(static_cast<int>(r)) + " read other data than " + group.name(0) + " (" +
                                 counted(static_cast<std::size_t>(o.subjects), "subject") + " and " +
                                 counted(static_cast<std::size_t>(o.predictors), "predictor") + ", against " +
                                 std::to_string(first.subjects) + " and " + std::to_string(first.predictors) +
                                 "): every process must read the same file");
    if (o.data != first.data)
      throw CommandError::failed(group.name(static_cast<int>(r)) + " read other data than " + group.name(0) +
                                 " (as many subjects and predictors, other values, groups or names): every process "
                                 "must read the same file");
    threads = std::max(threads, static_cast<int>(o.threads));
  }
  return threads;
}

// Calls f(k) for every subset k of the round in the chunks the engine gives
// `share`, in order.
template <class F>
void forEachOfShare(std::size_t count, int share, int shares, F f) {
  const std::size_t size = engines::hitrate::HitRateSearch::chunkSize;
  const std::size_t chunks = engines::hitrate::HitRateSearch::chunksOfShare(count, share, shares);
  for (std::size_t c = 0; c < chunks; ++c) {
    const std::size_t start = (c * static_cast<std::size_t>(shares) + static_cast<std::size_t>(share)) * size;
    for (std::size_t k = start; k < std::min(count, start + size); ++k) f(k);
  }
}

// How many subsets those chunks hold: all but the round's last chunk are
// whole.
std::size_t subsetsOfShare(std::size_t count, int share, int shares) {
  const std::size_t size = engines::hitrate::HitRateSearch::chunkSize;
  const std::size_t chunks = engines::hitrate::HitRateSearch::chunksOfShare(count, share, shares);
  if (chunks == 0) return 0;
  const std::size_t lastStart =
      ((chunks - 1) * static_cast<std::size_t>(shares) + static_cast<std::size_t>(share)) * size;
  return (chunks - 1) * size + std::min(size, count - lastStart);
}

// In the sequence's binary counting order the low bits of a chunk's number
// are bits of every subset in it, so that with an even number of processes
// the chunks k % R == r would give process r subsets of one kind of size
// and one process the largest (a quarter more work than the others for 4
// processes, 40 % for 16).  Each row of R whole chunks is therefore turned
// by the row's number before the chunks are shared: chunk i of row j goes
// to place (i + j) % R, so that every process gets chunks of every kind;
// the first process turns the rows back before it merges the round.
void turnRows(std::vector<engines::hitrate::RoundEntry>& round, std::size_t count, int shares, bool back) {
  const std::size_t chunk = engines::hitrate::HitRateSearch::chunkSize;
  const std::size_t row = chunk * static_cast<std::size_t>(shares);
  for (std::size_t j = 0; j < count / row; ++j) {
    const auto first = round.begin() + static_cast<std::ptrdiff_t>(j * row);
    const auto last = first + static_cast<std::ptrdiff_t>(row);
    const auto turn = static_cast<std::ptrdiff_t>(j % static_cast<std::size_t>(shares) * chunk);
    std::rotate(first, back ? first + turn : last - turn, last);
  }
}

// A subset's result as two integers: its hits in each group, or -1 twice
// when it was left out.
constexpr int valuesPerSubset = 2;

// A round on its way: its subsets, and the results of this process's
// chunks (on the first process, of every process's) while they travel.
struct RoundInFlight {
  std::vector<engines::hitrate::RoundEntry> round;
  std::size_t count = 0;
  std::vector<int> values;
  std::vector<int> counts, offsets;  // the first process's: of each process
  MPI_Request request = MPI_REQUEST_NULL;
};

// The results of a round gathered on the first process, each process
// sending only those of its own chunks, without waiting: the next round is
// evaluated while they travel.
class RoundGather {
 public:
  RoundGather(const ProcessGroup& group, std::size_t capacity) : group_(group), capacity_(capacity) {}

  // Sends this process's results of the round (the first process keeps
  // its own in place).
  void start(RoundInFlight& r) {
    const int rank = group_.rank(), size = group_.size();
    r.values.resize(valuesPerSubset * (group_.reports() ? capacity_ : subsetsOfShare(capacity_, rank, size)));
    std::size_t at = 0;
    forEachOfShare(r.count, rank, size, [&](std::size_t k) {
      const engines::hitrate::RoundEntry& e = r.round[k];
      r.values[at++] = e.leftOut ? -1 : e.record.hits[0];
      r.values[at++] = e.leftOut ? -1 : e.record.hits[1];
    });
    if (!group_.reports()) {
      MPI_Igatherv(r.values.data(), static_cast<int>(at), MPI_INT, nullptr, nullptr, nullptr, MPI_INT, 0, group_.comm(),
                   &r.request);
      return;
    }
    r.counts.resize(static_cast<std::size_t>(size));
    r.offsets.resize(static_cast<std::size_t>(size));
    int offset = 0;
    for (int p = 0; p < size; ++p) {
      r.counts[static_cast<std::size_t>(p)] = static_cast<int>(valuesPerSubset * subsetsOfShare(r.count, p, size));
      r.offsets[static_cast<std::size_t>(p)] = offset;
      offset += r.counts[static_cast<std::size_t>(p)];
    }
    MPI_Igatherv(MPI_IN_PLACE, 0, MPI_INT, r.values.data(), r.counts.data(), r.offsets.data(), MPI_INT, 0,
                 group_.comm(), &r.request);
  }

  // Waits for the round's results; on the first process, puts those of the
  // others in their places in the round.
  void finish(RoundInFlight& r) {
    MPI_Wait(&r.request, MPI_STATUS_IGNORE);
    if (!group_.reports()) return;
    const int size = group_.size();
    for (int p = 1; p < size; ++p) {
      const int* v = r.values.data() + r.offsets[static_cast<std::size_t>(p)];
      forEachOfShare(r.count, p, size, [&](std::size_t k) {
        engines::hitrate::RoundEntry& e = r.round[k];
        e.leftOut = v[0] < 0;
        e.record.hits[0] = e.leftOut ? 0 : v[0];
        e.record.hits[1] = e.leftOut ? 0 : v[1];
        e.record.total = e.record.hits[0] + e.record.hits[1];
        v += valuesPerSubset;
      });
    }
  }

 private:
  const ProcessGroup& group_;
  std::size_t capacity_;
};

}  // namespace

std::optional<engines::hitrate::BestTables> DistributedSearch::search(
    const engines::hitrate::HitRateData& data, const engines::hitrate::HitRateSearchOptions& options,
    const engines::hitrate::ProgressCallback& progress) {
  agreed_ = true;
  if (const std::optional<AgreedFailure> agreed = agreeToStart(group_, std::nullopt)) endWith(agreed->failure);
  const int threads = std::max(1, options.threads);
  const std::uint64_t subsets =
      engines::hitrate::SubsetSequence(data.predictorCount, options.forced, options.maxSize).count();
  const int mostThreads = checkSameSearch(
      group_, {subsets, static_cast<std::uint64_t>(data.subjectCount), static_cast<std::uint64_t>(data.predictorCount),
               static_cast<std::uint64_t>(threads), options_, data_});
  const std::size_t capacity = engines::hitrate::HitRateSearch::chunkSize * chunksPerThread *
                               static_cast<std::size_t>(mostThreads) * static_cast<std::size_t>(group_.size());
  // From here on every process takes part in every round, or none does.
  try {
    engines::hitrate::HitRateSearch search(data, options);
    engines::workshare::TaskPool pool(threads);
    RoundGather gather(group_, capacity);
    // Two rounds on their way: round i is evaluated while the results of
    // round i - 1 travel, so that a process the machine's other work slows
    // down in one round holds the others up only when it falls a whole
    // round behind.
    RoundInFlight flights[2];
    for (std::size_t i = 0;; ++i) {
      RoundInFlight& now = flights[i % 2];
      RoundInFlight& before = flights[(i + 1) % 2];
      now.count = search.nextRound(now.round, capacity);
      if (now.count > 0) {
        turnRows(now.round, now.count, group_.size(), false);
        search.evaluate(now.round, now.count, pool, group_.rank(), group_.size());
        gather.start(now);
      }
      if (before.count > 0) {
        gather.finish(before);
        if (group_.reports()) {
          turnRows(before.round, before.count, group_.size(), true);
          search.merge(before.round, before.count);
          if (progress) progress({search.evaluated(), search.subsetCount(), &before.round[before.count - 1].record});
        }
        before.count = 0;
      }
      if (now.count == 0) break;
    }
    if (!group_.reports()) return std::nullopt;
    return search.finish();
  } catch (...) {
    // The others wait for this process's share of a round: stop them all.
    group_.tellTheUser("predsel: " + group_.name(group_.rank()) + ": " + failureOf(std::current_exception()).message);
    group_.abortAll(1);
  }
}

void DistributedSearch::failBeforeTheSearch(const std::exception_ptr& error) {
  agreed_ = true;
  const std::optional<AgreedFailure> agreed = agreeToStart(group_, failureOf(error));
  // The first process that failed ends as it would alone.
  if (agreed->from == group_.rank()) std::rethrow_exception(error);
  endWith(agreed->failure);
}

}  // namespace predsel::mpi
