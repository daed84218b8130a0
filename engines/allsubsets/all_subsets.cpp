#include "engines/allsubsets/all_subsets.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
#include <mutex>

#include "engines/allsubsets/dependence.h"
#include "engines/allsubsets/variable_order.h"
#include "engines/workshare/task_pool.h"

namespace engines::allsubsets {

namespace {

// Intermediate results of one expression keep a 64-bit significand; a value
// is rounded to its destination's width only when it is stored.
using Wide = long double;

// The relative rounding of the sweeps: of their multipliers, 32-bit floats
// in the classic program's arithmetic.
template <class Real>
constexpr double sweepUnit() {
  return std::numeric_limits<Real>::epsilon() / 2;
}

// The variables renumbered so that the forced ones come last: the free
// variables keep their order as 1..free, the forced ones follow.  Every
// subset visited contains the forced variables, so they are swept out
// first, at the top of the store, and the visits run over the free ones.
struct Problem {
  int order = 0;                // P
  int free = 0;                 // variables that may or may not be members
  int forced = 0;               // P - free
  std::vector<int> original;    // [k-1]: the variable renumbered k
  TriangleStore within, total;  // triangle P, renumbered and equilibrated
  DependenceJudge judge;
  std::uint64_t forcedCode = 0;  // renumbered
  RankingOptions options;
};

// `unit`: the relative rounding of the sweeps (of a double, or of the
// 32-bit multipliers).
Problem prepare(const sscp::SscpMatrices& unscaled, const RankingOptions& options, double unit) {
  const sscp::SscpMatrices m = equilibrated(unscaled);
  Problem problem;
  const int p = m.within.order;
  problem.order = p;
  problem.options = options;
  if (problem.options.maxSize <= 0 || problem.options.maxSize > p) problem.options.maxSize = p;
  problem.original = freeFirst(p, options.forced);
  problem.free = 0;
  for (int v = 1; v <= p; ++v) problem.free += (options.forced >> (v - 1) & 1) ? 0 : 1;
  problem.forced = p - problem.free;
  problem.forcedCode = problem.forced == 0 ? 0 : (~std::uint64_t{0} << problem.free) & (~std::uint64_t{0} >> (64 - p));
  problem.within = TriangleStore(p);
  problem.total = TriangleStore(p);
  for (int r = 1; r <= p; ++r) {
    const int a = problem.original[static_cast<std::size_t>(r - 1)];
    for (int c = 1; c <= r; ++c) {
      const int b = problem.original[static_cast<std::size_t>(c - 1)];
      problem.within(p, r, c) = m.within(a, b);
      problem.total(p, r, c) = m.total(a, b);
    }
  }
  problem.judge = DependenceJudge(m, problem.original, options.dependenceTolerance, unit);
  return problem;
}

// A renumbered code in the variables' own numbers.
std::uint64_t originalCode(const Problem& problem, std::uint64_t code) {
  std::uint64_t result = 0;
  for (int k = 1; code != 0; ++k, code >>= 1)
    if (code & 1) result |= std::uint64_t{1} << (problem.original[static_cast<std::size_t>(k - 1)] - 1);
  return result;
}

std::uint64_t renumberedCode(const Problem& problem, std::uint64_t code) {
  std::uint64_t result = 0;
  for (int k = 1; k <= problem.order; ++k)
    if (code >> (problem.original[static_cast<std::size_t>(k - 1)] - 1) & 1) result |= std::uint64_t{1} << (k - 1);
  return result;
}

// One thread's work space: the two stores and the state of the visits.
template <class Real>
struct Workspace {
  explicit Workspace(const Problem& problem)
      : within(problem.order),
        total(problem.order),
        blockRatio(static_cast<std::size_t>(problem.order) + 1),
        blockLevel(static_cast<std::size_t>(problem.order) + 1),
        blockSingular(static_cast<std::size_t>(problem.order) + 1),
        blockBounds(static_cast<std::size_t>(problem.order) + 1),
        scratch(problem.judge.scratchSize()),
        rW(static_cast<std::size_t>(problem.order)),
        rT(static_cast<std::size_t>(problem.order)) {}

  // Triangle P of the problem into this store.
  void loadFullTriangles(const Problem& problem) {
    const int p = problem.order;
    std::copy(problem.within.row(p, 1), problem.within.row(p, 1) + TriangleStore::rowOffset(p + 1), within.row(p, 1));
    std::copy(problem.total.row(p, 1), problem.total.row(p, 1) + TriangleStore::rowOffset(p + 1), total.row(p, 1));
  }

  TriangleStore within, total;
  std::vector<Real> blockRatio;
  std::vector<int> blockLevel;
  std::vector<char> blockSingular;
  std::vector<Bounds> blockBounds;  // passed on by the subset that produced the triangle, when not dependent
  std::vector<double> scratch;      // for the judge
  std::vector<Real> rW, rT;
};

// The U of the subset whose smallest member is i from its pivots in the
// triangle produced by the subset without i, whose ratio is `ratio` (the
// pivots of triangle P itself when i is alone).
template <class Real>
[[gnu::always_inline]] inline Real ratioFromPivots(double wPivot, double tPivot, bool alone, Real ratio) {
  return alone ? static_cast<Real>(Wide(wPivot) / tPivot) : static_cast<Real>(Wide(wPivot) * ratio / tPivot);
}

// Triangle i-1 from triangle b by sweeping out variable i, whose rows in
// triangle b are wi and ti: variables 1..i-1 adjusted for i as well.
template <class Real>
[[gnu::always_inline]] inline void sweepOut(Workspace<Real>& work, int b, int i, const double* wi, const double* ti) {
  const int m = i - 1;
  const double wPivot = wi[i - 1];
  const double tPivot = ti[i - 1];
  Real* const rW = work.rW.data();
  Real* const rT = work.rT.data();
  for (int k = 1; k <= m; ++k) {
    rW[k - 1] = static_cast<Real>(Wide(wi[k - 1]) / wPivot);
    rT[k - 1] = static_cast<Real>(Wide(ti[k - 1]) / tPivot);
  }
  // Row l + 1 of a triangle follows row l, which has l elements.
  const double* wSource = work.within.row(b, 1);
  const double* tSource = work.total.row(b, 1);
  double* wTarget = work.within.row(m, 1);
  double* tTarget = work.total.row(m, 1);
  for (int l = 1; l <= m; ++l) {
    const Wide wil = wi[l - 1];
    const Wide til = ti[l - 1];
    for (int k = 1; k <= l; ++k) {
      wTarget[k - 1] = static_cast<double>(wSource[k - 1] - wil * rW[k - 1]);
      tTarget[k - 1] = static_cast<double>(tSource[k - 1] - til * rT[k - 1]);
    }
    wSource += l;
    tSource += l;
    wTarget += l;
    tTarget += l;
  }
}

// What one share of the visits found.
template <class Real>
struct ShareResult {
  // The best subsets of each size the share found, in one block made when
  // the share starts: size s has the room from start[s-1] to start[s], as
  // much as the share can list (bestPerSize, or fewer when the share holds
  // fewer subsets of that size), and keeps held[s-1] entries there as a
  // heap whose top is the last of them.
  std::vector<RankedSubset<Real>> lists;
  std::vector<std::size_t> start;
  std::vector<std::size_t> held;
  // [s]: the ratio a subset of size s must be below to enter: 1 while the
  // list has room, its last ratio once it is full, and below every ratio
  // for a size not listed; the visits' one test.
  std::vector<Real> bar;
  std::uint64_t visited = 0;
  std::uint64_t withoutRatio = 0;
  // Renumbered codes, in the order found, up to the capacity of the list:
  // further sets only set moreDependentSets.
  std::vector<DependentSet> dependentSets;
  bool moreDependentSets = false;
};

// Ascending in U, equal ratios in the order of their codes: the order of
// the lists, and of the visits within a share.
template <class Real>
bool rankedBefore(const RankedSubset<Real>& a, const RankedSubset<Real>& b) {
  return a.u < b.u || (a.u == b.u && a.code < b.code);
}

template <class Real>
[[gnu::always_inline]] inline void offer(const Problem&, ShareResult<Real>& share, int size, Real u,
                                         std::uint64_t code) {
  const auto s = static_cast<std::size_t>(size);
  // Not below the bar: a ratio not below 1, an equal ratio behind those
  // found before it, a size not listed.
  if (!(u < share.bar[s])) return;
  RankedSubset<Real>* const list = share.lists.data() + share.start[s - 1];
  const std::size_t room = share.start[s] - share.start[s - 1];
  std::size_t& held = share.held[s - 1];
  if (held < room) {
    list[held++] = {u, code};
    std::push_heap(list, list + held, rankedBefore<Real>);
  } else {
    // The last entry drops out.
    std::pop_heap(list, list + held, rankedBefore<Real>);
    list[held - 1] = {u, code};
    std::push_heap(list, list + held, rankedBefore<Real>);
  }
  if (held == room) share.bar[s] = list[0].u;
}

// The room of each size in a share of `level` top members over `low` free
// variables below them: its subsets of that size, or bestPerSize.
template <class Real>
void makeLists(const Problem& problem, ShareResult<Real>& share, int level, int low) {
  const int p = problem.order;
  const std::size_t length = static_cast<std::size_t>(std::max(problem.options.bestPerSize, 0));
  const int maxSize = problem.options.maxSize;
  share.start.assign(static_cast<std::size_t>(p) + 1, 0);
  share.held.assign(static_cast<std::size_t>(p), 0);
  share.bar.assign(static_cast<std::size_t>(p) + 1, -std::numeric_limits<Real>::infinity());
  for (int s = 1; s <= p; ++s) {
    std::size_t room = 0;
    if (s >= problem.options.minSize && s <= maxSize)
      room = static_cast<std::size_t>(subsetsOfSize(low, s - level, length));  // of size level: the top members alone
    share.start[static_cast<std::size_t>(s)] = share.start[static_cast<std::size_t>(s - 1)] + room;
    if (room > 0) share.bar[static_cast<std::size_t>(s)] = Real(1);
  }
  share.lists.resize(share.start.back());
}

// Adds a share's lists to those of the shares before it, `merged`, whose
// size s has the room from `start[s-1]` to `start[s]` and holds held[s-1]
// entries in ascending order; each keeps the best by (U, code), whatever
// order the shares end in.  `scratch` has room for the longest list and a
// share's; the share's block is given back.
template <class Real>
void mergeLists(std::vector<RankedSubset<Real>>& merged, const std::vector<std::size_t>& start,
                std::vector<std::size_t>& held, std::vector<RankedSubset<Real>>& scratch, ShareResult<Real>& share) {
  for (std::size_t s = 1; s < start.size(); ++s) {
    RankedSubset<Real>* const mine = share.lists.data() + share.start[s - 1];
    const std::size_t count = share.held[s - 1];
    if (count == 0) continue;
    std::sort(mine, mine + count, rankedBefore<Real>);
    RankedSubset<Real>* const list = merged.data() + start[s - 1];
    const std::size_t room = start[s] - start[s - 1];
    RankedSubset<Real>* const end =
        std::merge(list, list + held[s - 1], mine, mine + count, scratch.data(), rankedBefore<Real>);
    held[s - 1] = std::min(room, static_cast<std::size_t>(end - scratch.data()));
    std::copy(scratch.data(), scratch.data() + held[s - 1], list);
  }
  std::vector<RankedSubset<Real>>().swap(share.lists);
}

// A share keeps no more sets than the ranking lists: with data of fewer
// subjects than variables there are hundreds of thousands, and each new
// one is compared with those kept.
template <class Real>
void noteDependentSet(const Problem& problem, ShareResult<Real>& share, std::uint64_t code, bool inTotalToo) {
  for (const DependentSet& known : share.dependentSets)
    if ((known.code & code) == known.code) return;  // contains a set already named
  if (share.dependentSets.size() >= problem.options.dependentSetCapacity) {
    share.moreDependentSets = true;
    return;
  }
  share.dependentSets.push_back({code, inTotalToo});
}

// The subsets made of the top members `top` (renumbered; the forced ones
// and the free ones above `low`) and any non-empty set of the free
// variables 1..low, in binary counting order, preceded by `top` itself
// when it holds a member.  The top members are swept out first, the
// largest first, exactly as the visits of one thread would sweep them.
template <class Real>
void visitShare(const Problem& problem, Workspace<Real>& work, std::uint64_t top, int low, ShareResult<Real>& share) {
  const int p = problem.order;
  const int maxSize = problem.options.maxSize;
  work.loadFullTriangles(problem);
  makeLists(problem, share, std::popcount(top), low);

  // The top members, largest first: the chain of the visits that lead to
  // `top`.  Only the last of them is a visit of this share.  When a step
  // finds its variable dependent, the members swept so far with it are the
  // set to name (the whole of `top`, unless forced variables alone are
  // dependent, or a share that visits the shorter chain names it first).
  int b = p;
  int level = 0;
  Real ratio = 1;
  bool singular = false;
  Bounds bounds;
  std::uint64_t chain = 0;
  DependentSet dependentChain;
  for (int i = p; i >= 1; --i) {
    if (!(top >> (i - 1) & 1)) continue;
    chain |= std::uint64_t{1} << (i - 1);
    ++level;
    if (!singular) {
      const double* wi = work.within.row(b, i);
      const double* ti = work.total.row(b, i);
      const Verdict verdict = problem.judge.judge(chain, level, i, wi[i - 1], ti[i - 1], bounds, work.scratch.data());
      singular = verdict.dependent;
      bounds = verdict.bounds;
      problem.judge.passOn(bounds, level);
      if (singular) {
        dependentChain = {chain, verdict.inTotal};
      } else {
        ratio = ratioFromPivots(wi[i - 1], ti[i - 1], b == p, ratio);
        if (i > 1) sweepOut(work, b, i, wi, ti);
      }
    }
    b = i - 1;
  }
  if (level > maxSize) return;
  if (level > 0) {
    ++share.visited;
    if (singular) {
      ++share.withoutRatio;
      noteDependentSet(problem, share, dependentChain.code, dependentChain.inTotalToo);
    } else {
      offer(problem, share, level, ratio, top);
    }
    if (level == maxSize) return;
  }
  if (level == 0) b = p;
  const int base = b;
  int* const blockLevel = work.blockLevel.data();
  Real* const blockRatio = work.blockRatio.data();
  char* const blockSingular = work.blockSingular.data();
  Bounds* const blockBounds = work.blockBounds.data();
  blockLevel[base] = level;
  blockRatio[base] = ratio;
  blockSingular[base] = singular ? 1 : 0;
  blockBounds[base] = bounds;
  if (low < 1) return;

  // The code of the free members below the top ones counts up from 1: the
  // binary counting order, variable 1 the least significant bit.
  const std::uint64_t end = std::uint64_t{1} << low;
  for (std::uint64_t code = 1; code < end; ++code) {
    // The new subset's smallest member i, and the triangle b its remainder
    // produced: the one of its next member, or the share's base when i is
    // the largest free member.
    const int i = std::countr_zero(code) + 1;
    const std::uint64_t above = code >> i;
    const int from = above == 0 ? base : std::countr_zero(above) + i;
    const int size = blockLevel[from] + 1;
    ++share.visited;

    const double* wi = work.within.row(from, i);
    const double* ti = work.total.row(from, i);
    // Dependent when the subset it was built on is; plainly not, by the
    // bounds, nearly always; otherwise as the judge finds.
    const bool inherited = blockSingular[from] != 0;
    Bounds judged;
    bool dependent = inherited;
    if (!inherited && !problem.judge.plainlyIndependent(i, wi[i - 1], ti[i - 1], blockBounds[from],
                                                        judged.bound[withinSide], judged.bound[totalSide])) {
      const Verdict verdict =
          problem.judge.judge(code | top, size, i, wi[i - 1], ti[i - 1], blockBounds[from], work.scratch.data());
      dependent = verdict.dependent;
      judged = verdict.bounds;
      if (dependent) noteDependentSet(problem, share, code | top, verdict.inTotal);
    }
    Real u = 0;
    if (dependent) {
      ++share.withoutRatio;
    } else {
      u = ratioFromPivots(wi[i - 1], ti[i - 1], from == p, blockRatio[from]);
      offer(problem, share, size, u, code | top);
    }

    if (size == maxSize) {
      // Every subset built on this one is larger: pass over them all.
      code |= (std::uint64_t{1} << (i - 1)) - 1;
      continue;
    }
    if (i == 1) continue;  // nothing lies below the smallest member

    // Triangle i-1: variables 1..i-1 adjusted for every member of S.
    const int m = i - 1;
    blockLevel[m] = size;
    blockSingular[m] = dependent ? 1 : 0;
    if (dependent) continue;
    blockRatio[m] = u;
    problem.judge.passOn(judged, size);
    blockBounds[m] = judged;
    sweepOut(work, from, i, wi, ti);
  }
}

// How many of the largest free variables split the visits into shares:
// enough shares for every thread to take several.
int splitBits(int freeVariables, int threads) {
  if (threads <= 1) return 0;
  int bits = 0;
  while ((1 << bits) < threads) ++bits;
  return std::min(freeVariables, bits + 3);
}

}  // namespace

std::uint64_t subsetsOfSize(int n, int k, std::uint64_t cap) {
  if (k < 0 || k > n) return 0;
  double c = 1;
  for (int j = 1; j <= k; ++j) {
    c = c * (n - k + j) / j;
    if (c >= static_cast<double>(cap)) return cap;
  }
  return std::min(cap, static_cast<std::uint64_t>(c + 0.5));
}

template <class Real>
Ranking<Real> rankAllSubsets(const sscp::SscpMatrices& matrices, const RankingOptions& options,
                             const Progress& progress) {
  const Problem problem = prepare(matrices, options, sweepUnit<Real>());
  const int p = problem.order;
  const int split = splitBits(problem.free, options.threads);
  const int low = problem.free - split;
  const std::size_t shares = std::size_t{1} << split;
  std::vector<ShareResult<Real>> results(shares);
  const int threads = std::max(1, std::min<int>(options.threads, static_cast<int>(shares)));
  std::vector<std::unique_ptr<Workspace<Real>>> workspaces;
  for (int t = 0; t < threads; ++t) workspaces.push_back(std::make_unique<Workspace<Real>>(problem));
  const auto topOf = [&](std::size_t share) { return (static_cast<std::uint64_t>(share) << low) | problem.forcedCode; };
  // Each share's lists join the merged ones as soon as it ends, so that
  // the lists held at once are those of the shares running and the merged
  // ones: memory in proportion to what is kept, on any number of threads.
  const std::size_t length = static_cast<std::size_t>(std::max(options.bestPerSize, 0));
  std::vector<std::size_t> start(static_cast<std::size_t>(p) + 1, 0), held(static_cast<std::size_t>(p), 0);
  std::size_t longest = 0;
  for (int s = 1; s <= p; ++s) {
    const std::size_t room = s >= options.minSize && s <= problem.options.maxSize
                                 ? static_cast<std::size_t>(subsetsOfSize(problem.free, s - problem.forced, length))
                                 : 0;
    start[static_cast<std::size_t>(s)] = start[static_cast<std::size_t>(s - 1)] + room;
    longest = std::max(longest, room);
  }
  std::vector<RankedSubset<Real>> merged(start.back()), scratch(2 * longest);
  std::mutex mergeMutex;
  workshare::runTasks(
      shares, threads,
      [&](std::size_t share, int worker) {
        visitShare(problem, *workspaces[static_cast<std::size_t>(worker)], topOf(share), low, results[share]);
        const std::lock_guard<std::mutex> lock(mergeMutex);
        mergeLists(merged, start, held, scratch, results[share]);
      },
      progress);

  // Each size's list made once, with room for what it holds (and one entry
  // when it holds none), so that a ranking's allocations depend on its
  // sizes alone, never on what its visits found.
  Ranking<Real> ranking;
  ranking.bySize.resize(static_cast<std::size_t>(p));
  for (std::size_t s = 1; s <= static_cast<std::size_t>(p); ++s) {
    std::vector<RankedSubset<Real>>& list = ranking.bySize[s - 1];
    list.reserve(std::max<std::size_t>(held[s - 1], 1));
    list.assign(merged.begin() + static_cast<std::ptrdiff_t>(start[s - 1]),
                merged.begin() + static_cast<std::ptrdiff_t>(start[s - 1] + held[s - 1]));
    for (RankedSubset<Real>& e : list) e.code = originalCode(problem, e.code);
  }
  ShareResult<Real> named;
  for (std::size_t k = 0; k < shares; ++k) {
    const ShareResult<Real>& share = results[k];
    ranking.visited += share.visited;
    ranking.withoutRatio += share.withoutRatio;
    if (!share.moreDependentSets || named.dependentSets.empty()) {
      // Its whole list, or the first sets of all: what one pass names.
      for (const DependentSet& set : share.dependentSets) noteDependentSet(problem, named, set.code, set.inTotalToo);
      named.moreDependentSets = named.moreDependentSets || share.moreDependentSets;
    } else if (named.dependentSets.size() < options.dependentSetCapacity || !named.moreDependentSets) {
      // The share's list was cut short, and what it left out may count:
      // the share visited once more, from the sets named so far, names
      // what one pass would name after them.
      ShareResult<Real> again;
      again.dependentSets = std::move(named.dependentSets);
      again.moreDependentSets = named.moreDependentSets;
      visitShare(problem, *workspaces[0], topOf(k), low, again);
      named.dependentSets = std::move(again.dependentSets);
      named.moreDependentSets = again.moreDependentSets;
    }
  }
  for (DependentSet& set : named.dependentSets) set.code = originalCode(problem, set.code);
  ranking.dependentSets = std::move(named.dependentSets);
  ranking.moreDependentSets = named.moreDependentSets;
  return ranking;
}

template <class Real>
std::optional<Real> subsetRatio(const sscp::SscpMatrices& matrices, const RankingOptions& options, std::uint64_t code) {
  const Problem problem = prepare(matrices, options, sweepUnit<Real>());
  Workspace<Real> work(problem);
  work.loadFullTriangles(problem);
  const int p = problem.order;
  const std::uint64_t members = renumberedCode(problem, code);
  int b = p;
  int level = 0;
  Real ratio = 1;
  Bounds bounds;
  std::uint64_t chain = 0;
  for (int i = p; i >= 1; --i) {
    if (!(members >> (i - 1) & 1)) continue;
    chain |= std::uint64_t{1} << (i - 1);
    ++level;
    const double* wi = work.within.row(b, i);
    const double* ti = work.total.row(b, i);
    const Verdict verdict = problem.judge.judge(chain, level, i, wi[i - 1], ti[i - 1], bounds, work.scratch.data());
    if (verdict.dependent) return std::nullopt;
    bounds = verdict.bounds;
    problem.judge.passOn(bounds, level);
    ratio = ratioFromPivots(wi[i - 1], ti[i - 1], b == p, ratio);
    if (i > 1) sweepOut(work, b, i, wi, ti);
    b = i - 1;
  }
  return ratio;
}

template Ranking<float> rankAllSubsets<float>(const sscp::SscpMatrices&, const RankingOptions&, const Progress&);
template Ranking<double> rankAllSubsets<double>(const sscp::SscpMatrices&, const RankingOptions&, const Progress&);
template std::optional<float> subsetRatio<float>(const sscp::SscpMatrices&, const RankingOptions&, std::uint64_t);
template std::optional<double> subsetRatio<double>(const sscp::SscpMatrices&, const RankingOptions&, std::uint64_t);

}  // namespace engines::allsubsets
