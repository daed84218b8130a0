/*
 * Runs the subset search on several threads and classifies the subjects for a single subset on
 * request. The constructor turns the caller's data into a plan, which the later calls only read.
 * evaluateShares walks a strided selection of the tree's shares with a walker and tables per
 * worker and merges those tables; finish then turns merged tables into the ranked result. classify
 * follows one path of the tree on the same plan and forms each subject's distances, scores and
 * posteriors from what the walker leaves per slot, handing some subjects to a refit.
 */
#include "engines/hitrate_groups/group_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "engines/hitrate_groups/classification_rule.h"
#include "engines/hitrate_groups/share_walk.h"
#include "engines/hitrate_groups/subject_refit.h"
#include "engines/workshare/task_pool.h"

namespace engines::hitrate_groups {

namespace {

// Subject i of group g assigned to `best`: its hit and its posteriors.
void settleSubject(SubjectClassification& result, int i, int g, int best, const double* score) {
  const int groups = static_cast<int>(result.hits.size());
  result.assigned[static_cast<std::size_t>(i)] = best;
  if (best == g) ++result.hits[static_cast<std::size_t>(g)];
  double sum = 0.0;
  // Scores enter as differences from the best one, so while `best` has the largest score each
  // exponent is at most 0 and the sum lies between 1 and the number of groups. Exponentials of the
  // raw scores could all underflow to 0. Scores of -800 and -802 give terms 1 and 0.135, hence
  // posteriors 0.881 and 0.119.
  for (int h = 0; h < groups; ++h) sum += std::exp(score[h] - score[best]);
  double* posterior = result.posterior.data() + static_cast<std::size_t>(i) * groups;
  for (int h = 0; h < groups; ++h) posterior[h] = std::exp(score[h] - score[best]) / sum;
}

}  // namespace

GroupHitRateSearch::GroupHitRateSearch(const GroupedValues& data, const SearchOptions& options)
    : plan_(std::make_unique<SearchPlan>(planSearch(data, options))) {}

GroupHitRateSearch::~GroupHitRateSearch() = default;

std::uint64_t GroupHitRateSearch::subsetCount() const { return plan_->tree.subsets; }

std::size_t GroupHitRateSearch::shareCount() const { return plan_->tree.shares.size(); }

// A share number past the end throws std::out_of_range.
std::uint64_t GroupHitRateSearch::subsetsOfShare(std::size_t share) const {
  return plan_->tree.shares.at(share).subsets;
}

SearchTables GroupHitRateSearch::emptyTables() const {
  return SearchTables(plan_->bestTotal, plan_->bestPerSize, plan_->tree.order.depthLimit, plan_->data.groups);
}

SearchTables GroupHitRateSearch::evaluateShares(std::size_t first, std::size_t stride,
                                                const ProgressCallback& progress) const {
  const SearchPlan& plan = *plan_;
  // A stride of 0 would never advance the loop below.
  if (stride == 0) stride = 1;
  std::vector<std::size_t> mine;
  std::uint64_t total = 0;
  // With 10 shares, first 1 and stride 4 select shares 1, 5 and 9; the starts 0 to 3 with that
  // stride cover each share once. A start past the end selects nothing and yields empty tables.
  for (std::size_t s = first; s < plan.tree.shares.size(); s += stride) {
    mine.push_back(s);
    total += plan.tree.shares[s].subsets;
  }
  // No more workers than shares, but one even when there are no shares.
  const int threads = static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(plan.threads), std::max<std::size_t>(mine.size(), 1)));
  std::vector<std::unique_ptr<ShareWalker>> walkers(static_cast<std::size_t>(threads));
  // Each worker adds to its own tables, so the walks share no table; `done` is the one value they
  // all update, hence atomic.
  std::vector<SearchTables> tables(static_cast<std::size_t>(threads), emptyTables());
  std::atomic<std::uint64_t> done{0};
  workshare::runTasks(
      mine.size(), threads,
      [&](std::size_t task, int worker) {
        std::unique_ptr<ShareWalker>& walker = walkers[static_cast<std::size_t>(worker)];
        // Built at the worker's first share and reused for its later ones, so a worker that gets
        // no share builds none.
        if (!walker) walker = std::make_unique<ShareWalker>(plan);
        const Share& share = plan.tree.shares[mine[task]];
        walker->walk(share, tables[static_cast<std::size_t>(worker)]);
        done += share.subsets;
      },
      progress ? std::function<void(std::size_t, std::size_t)>([&](std::size_t, std::size_t) {
        // Progress is given in subsets, not in the pool's task counts, because shares can hold
        // different numbers of subsets.
        progress(SearchProgress{done.load(), total});
      })
               : std::function<void(std::size_t, std::size_t)>());
  // Which worker took which share can vary from run to run, so the same result each time depends
  // on merge giving the same tables however the shares were divided.
  SearchTables merged = emptyTables();
  for (const SearchTables& part : tables) merged.merge(part);
  return merged;
}

GroupHitRateTables GroupHitRateSearch::finish(const SearchTables& tables) const {
  GroupHitRateTables result;
  result.overall = tables.overall();
  result.bySize = tables.bySize();
  result.leftOut = tables.leftOut();
  result.evaluated = tables.counted() + tables.leftOut().count;
  return result;
}

SubjectClassification GroupHitRateSearch::classify(const std::vector<int>& variables) const {
  const SearchPlan& plan = *plan_;
  const VariableOrder& order = plan.tree.order;
  std::vector<int> path;
  for (int v : variables) {
    const auto at = std::find(order.variable.begin(), order.variable.end(), v);
    if (at == order.variable.end())
      throw std::invalid_argument("variable " + std::to_string(v) + " is outside 1.." +
                                  std::to_string(order.positions()));
    path.push_back(static_cast<int>(at - order.variable.begin()));
  }
  // Sorting puts the members in the order in which the tree adds them and brings repeats side by
  // side for the test below. With order.variable = {3, 1, 2}, the variables {1, 3} become
  // positions 1, 0 and then the path 0, 1.
  std::sort(path.begin(), path.end());
  if (path.empty() || std::adjacent_find(path.begin(), path.end()) != path.end())
    throw std::invalid_argument("a subset to classify needs distinct variables, at least one");

  const int groups = plan.data.groups;
  const int n = plan.data.subjects;
  const double undefined = std::numeric_limits<double>::quiet_NaN();
  SubjectClassification result;
  // Filled in advance, so that a singular subset or a subject skipped below keeps -1 and NaN.
  result.assigned.assign(static_cast<std::size_t>(n), -1);
  result.distance.assign(static_cast<std::size_t>(n) * groups, undefined);
  result.score.assign(static_cast<std::size_t>(n) * groups, undefined);
  result.posterior.assign(static_cast<std::size_t>(n) * groups, undefined);
  // Given room for this path's own length, which may exceed the largest size searched.
  ShareWalker walker(plan, static_cast<int>(path.size()));
  SubjectRefits refits(plan.refit);
  const PathClassification walked = walker.classifyPath(path);
  if (walked.singular) {
    result.outcome = SubjectClassification::Outcome::singularSubset;
    return result;
  }
  // Sized only now, so that a singular subset returns no hits, and before the loop, because
  // settleSubject takes the number of groups from this size.
  result.hits.assign(static_cast<std::size_t>(groups), 0);
  const std::size_t slots = static_cast<std::size_t>(plan.data.slots);
  for (std::size_t slot = 0; slot < slots; ++slot) {
    const int i = plan.data.subjectOfSlot[slot];
    if (i < 0) continue;
    // The slot's group is the last one whose first slot is not beyond it. Groups of 10 and 5
    // subjects start at slots 0 and 16, so slot 15 is padding of group 0 and slot 16 is the first
    // of group 1.
    int g = 0;
    while (g + 1 < groups && static_cast<int>(slot) >= plan.data.firstSlot[static_cast<std::size_t>(g + 1)]) ++g;
    const double c = plan.removal[static_cast<std::size_t>(g)];
    const double q = walked.q[slot];
    const double share = removalShare(q, c);
    double* distance = result.distance.data() + static_cast<std::size_t>(i) * groups;
    double* score = result.score.data() + static_cast<std::size_t>(i) * groups;
    // The negated comparison also sends a NaN share to the refit, which `share < refitShare` would
    // not.
    if (!(share >= refitShare)) {
      // Refitted as the search refits it.
      const RefitClassification r = refits.classify(i, path.data(), static_cast<int>(path.size()));
      if (r.singular) {
        // The remaining subjects are still classified; only this one stays undefined.
        result.outcome = SubjectClassification::Outcome::singularWithoutSubject;
        continue;
      }
      std::copy(r.distance.begin(), r.distance.end(), distance);
      std::copy(r.score.begin(), r.score.end(), score);
      settleSubject(result, i, g, r.assigned, score);
      continue;
    }
    // The scores as the search forms them, so that the classes agree.
    const double tau = removalFactor(share, c);
    const double ownOverK = ownDistance(q, tau, c);
    // Distances are carried divided by K = 2 * halfK and multiplied back only for the caller. With
    // 30 subjects in 3 groups K is 26, so an ownOverK of 0.1 is a distance of 2.6.
    distance[g] = 2.0 * plan.halfK * ownOverK;
    score[g] = scoreOf(ownOverK, plan.logPrior[static_cast<std::size_t>(g)], plan.halfK);
    const std::vector<int>& others = plan.others[static_cast<std::size_t>(g)];
    for (std::size_t k = 0; k < others.size(); ++k) {
      // The index k counts the groups other than g, and others[k] turns it back into a group
      // number: for g = 1 of 3 groups, k = 1 is group 2. One array of u serves all groups because
      // a slot belongs to a single group.
      const double u = walked.u[k * slots + slot];
      const double overK = otherDistance(q, u, tau, walked.squaredLength[static_cast<std::size_t>(g)][k]);
      distance[others[k]] = 2.0 * plan.halfK * overK;
      score[others[k]] = scoreOf(overK, plan.otherLogPrior[static_cast<std::size_t>(g)][k], plan.halfK);
    }
    // The largest score, a tie to the later group.
    int best = 0;
    for (int h = 1; h < groups; ++h)
      if (score[h] >= score[best]) best = h;
    settleSubject(result, i, g, best, score);
  }
  // Hits that miss some subjects are no hit rate for the subset, so they are dropped, while the
  // classes already settled stay.
  if (result.outcome != SubjectClassification::Outcome::counted) result.hits.clear();
  return result;
}

GroupHitRateTables runGroupHitRateSearch(const GroupedValues& data, const SearchOptions& options,
                                         const ProgressCallback& progress) {
  const GroupHitRateSearch search(data, options);
  return search.finish(search.evaluateShares(0, 1, progress));
}

}  // namespace engines::hitrate_groups
