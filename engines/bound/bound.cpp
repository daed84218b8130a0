#include "engines/bound/bound.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

#include "engines/bound/best_lists.h"
#include "engines/bound/bound_problem.h"
#include "engines/bound/bound_search.h"
#include "engines/bound/subtree_pool.h"

namespace engines::bound {

void SearchCounts::add(const SearchCounts& other) {
  nodes += other.nodes;
  visited += other.visited;
  evaluated += other.evaluated;
  singular += other.singular;
  cut += other.cut;
}

namespace {

// Subtrees per thread to start with; the threads hand each other more as
// they run out.
constexpr std::size_t subtreesPerThread = 4;

// Splits the largest subtrees (by free variables; the first of equals)
// into their children until there are `target` of them, keeping them in
// the tree's order, so that the subtrees handed out first are the ones
// with the most important variables.
void splitSubtrees(std::vector<Subtree>& subtrees, BoundSearch& search, std::size_t target) {
  std::vector<Subtree> children;
  while (subtrees.size() < target) {
    std::size_t largest = 0;
    for (std::size_t j = 1; j < subtrees.size(); ++j)
      if (subtrees[j].free.size() > subtrees[largest].free.size()) largest = j;
    if (subtrees.empty() || subtrees[largest].free.size() < 3) return;
    children.clear();
    search.expand(subtrees[largest], children);
    subtrees.erase(subtrees.begin() + static_cast<std::ptrdiff_t>(largest));
    subtrees.insert(subtrees.begin() + static_cast<std::ptrdiff_t>(largest), std::make_move_iterator(children.begin()),
                    std::make_move_iterator(children.end()));
  }
}

void nameDependentSet(allsubsets::Ranking<double>& ranking, const allsubsets::RankingOptions& options,
                      std::uint64_t code, bool inTotal) {
  if (ranking.dependentSets.size() == options.dependentSetCapacity) {
    ranking.moreDependentSets = true;
    return;
  }
  ranking.dependentSets.push_back({code, inTotal});
}

// The forced variables alone, then the root with every other variable
// free (a variable that is clearly singular with the forced ones is left
// out and named), split into the first subtrees for the threads.
std::vector<Subtree> firstSubtrees(const BoundProblem& problem, const allsubsets::RankingOptions& options,
                                   BoundSearch& search, int threads, allsubsets::Ranking<double>& ranking) {
  std::vector<Subtree> subtrees;
  const int forcedSize = std::popcount(problem.forced);
  if (problem.forced != 0) {
    const ExactOutcome alone = search.evaluate(problem.forced, forcedSize);
    if (alone.clearlySingular) {
      nameDependentSet(ranking, options, problem.forced, alone.inTotal);
      return subtrees;
    }
  }
  if (forcedSize >= problem.maxSize) return subtrees;
  Subtree root;
  root.code = problem.forced;
  for (int v = 0; v < problem.order; ++v)
    if (!(problem.forced >> v & 1)) root.free.push_back(v);
  std::vector<allsubsets::DependentSet> dropped;
  search.openRoot(root, subtrees, dropped);
  for (const allsubsets::DependentSet& set : dropped) nameDependentSet(ranking, options, set.code, set.inTotalToo);
  if (threads > 1) splitSubtrees(subtrees, search, subtreesPerThread * static_cast<std::size_t>(threads));
  return subtrees;
}

BoundStatistics statisticsOf(const std::vector<std::unique_ptr<BoundSearch>>& searches, const SubtreePool& pool) {
  BoundStatistics statistics;
  for (const auto& search : searches) statistics.add(search->counts());
  statistics.tasks = pool.pushed();
  return statistics;
}

}  // namespace

allsubsets::Ranking<double> rankByBound(const sscp::SscpMatrices& matrices, const allsubsets::RankingOptions& options,
                                        const allsubsets::Progress& progress, BoundStatistics* statistics) {
  const BoundProblem problem = prepareBoundProblem(matrices, options);
  allsubsets::Ranking<double> ranking;
  ranking.bySize.resize(static_cast<std::size_t>(problem.order));
  if (problem.order == 0 || problem.length == 0) {
    if (statistics) *statistics = BoundStatistics{};
    return ranking;
  }
  BestLists lists(problem.order, problem.length, problem.minSize, problem.maxSize);
  const int threads = std::max(1, options.threads);
  std::vector<std::unique_ptr<BoundSearch>> searches;
  searches.push_back(std::make_unique<BoundSearch>(problem, matrices, options, lists));
  SubtreePool pool;
  for (Subtree& subtree : firstSubtrees(problem, options, *searches[0], threads, ranking))
    pool.push(std::move(subtree));

  const int workers = pool.pushed() == 0 ? 1 : threads;
  for (int t = 1; t < workers; ++t)
    searches.push_back(std::make_unique<BoundSearch>(problem, matrices, options, lists));
  if (workers > 1)
    for (const auto& search : searches) search->handOutTo(&pool);
  pool.run(
      workers, [&](Subtree& subtree, int worker) { searches[static_cast<std::size_t>(worker)]->search(subtree); },
      progress);

  ranking.bySize = lists.lists();
  const BoundStatistics done = statisticsOf(searches, pool);
  ranking.visited = done.visited;
  ranking.withoutRatio = done.singular;
  if (statistics) *statistics = done;
  return ranking;
}

}  // namespace engines::bound
