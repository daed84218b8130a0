/*
 * Searches subsets by branch and bound, skipping a subtree when its lambda bound is beyond the
 * current threshold of every size it could fill. A subtree is loaded into the first level, then
 * opened: suspect variables are screened exactly, the node is factored if needed, and its children
 * are visited in order. Children either go into the next level at once or are handed back as
 * subtrees to load later. Exact results go to the shared best lists, whose thresholds steer the
 * later pruning. The levels and scratch arrays are reused, so one object runs one search at a
 * time.
 */
#include "allusets/engine/bound_search.h"

#include <algorithm>
#include <bit>

namespace allusets::engine {

void SearchCounts::add(const SearchCounts& other) {
  nodes += other.nodes;
  visited += other.visited;
  evaluated += other.evaluated;
  singular += other.singular;
  cut += other.cut;
}

BoundSearch::BoundSearch(const BoundProblem& problem, const SscpMatrices& matrices, const RankingOptions& options,
                         BestLists& lists)
    : problem_(problem), lists_(lists), exact_(matrices, options), rebuild_(problem.order) {
  const int free = problem.order - std::popcount(problem.forced);
  // One node per depth, each with room for one free variable fewer, since a child has at least one
  // fewer than its parent: 3 free variables give capacities 3, 2, 1, 0.
  for (int depth = 0; depth <= free; ++depth) levels_.push_back(std::make_unique<Node>(free - depth));
  const std::size_t n = static_cast<std::size_t>(problem.order);
  scratch_.resize(2 * n * n + 2 * n);
  positions_.resize(n);
  keys_.resize(n);
}

// A set without a ratio counts as singular but is not offered; only a clearly singular one also
// counts as cut, and only that lets the callers give up its supersets.
ExactOutcome BoundSearch::evaluate(std::uint64_t code, int size) {
  ++counts_.evaluated;
  const ExactOutcome outcome = exact_.evaluate(code);
  if (!outcome.ratio) {
    ++counts_.singular;
    if (outcome.clearlySingular) ++counts_.cut;
  } else {
    lists_.offer(size, *outcome.ratio, code);
  }
  return outcome;
}

bool BoundSearch::load(const Subtree& subtree) {
  const int size = std::popcount(subtree.code);
  const int q = static_cast<int>(subtree.free.size());
  if (size >= problem_.maxSize || q == 0) return false;
  // The lists may have filled since the subtree was listed, so its stored bound is tested again.
  // With 2 members, 3 free variables and sizes 3 to 4 wanted, sizes 3 and 4 are tried.
  if (!promising(subtree.bound, subtree.boundBudget, std::max(size + 1, problem_.minSize),
                 std::min(problem_.maxSize, size + q)))
    return false;
  loadNode(problem_, subtree.code, subtree.free.data(), q, *levels_[0], rebuild_);
  return true;
}

void BoundSearch::openRoot(const Subtree& root, std::vector<Subtree>& children, std::vector<DependentSet>& dropped) {
  if (load(root)) open(0, Mode::list, &children, &dropped);
}

void BoundSearch::expand(const Subtree& subtree, std::vector<Subtree>& children) {
  if (load(subtree)) open(0, Mode::list, &children);
}

void BoundSearch::search(const Subtree& subtree) {
  if (load(subtree)) open(0, Mode::depthFirst, nullptr);
}

// In list mode children must not be null; the depth-first mode never touches it. Only a call with
// dropped reorders the node's own variables, after factoring, because the order is computed from
// the factored node.
void BoundSearch::open(int level, Mode mode, std::vector<Subtree>* children, std::vector<DependentSet>* dropped) {
  Node& node = *levels_[static_cast<std::size_t>(level)];
  ++counts_.nodes;
  if (screen(node, dropped) && !node.hasG) rebuild(node);
  if (node.unfactored) factorNode(problem_, node, scratch_);
  if (dropped) orderByImportance(node);
  visitChildren(level, mode, children);
}

// A set that contains a singular set is singular too, so a variable clearly singular with S leaves
// the whole subtree, not just its own child.
bool BoundSearch::screen(Node& node, std::vector<DependentSet>* dropped) {
  char drop[64] = {};
  bool any = false;
  for (int a = 0; a < node.q; ++a) {
    if (node.state[static_cast<std::size_t>(a)] != ChildState::unknown) continue;
    const int v = node.order[static_cast<std::size_t>(a)];
    bool suspect = false;
    // Negated so that a NaN ratio counts as suspect as well.
    for (int s = 0; s < 2; ++s) suspect = suspect || !(node.m(s, a, a) / problem_.ownOf(s, v) > problem_.suspectLevel);
    if (!suspect) continue;
    const std::uint64_t code = node.code | std::uint64_t{1} << v;
    const ExactOutcome outcome = evaluate(code, node.size + 1);
    if (outcome.clearlySingular) {
      drop[a] = 1;
      any = true;
      if (dropped) dropped->push_back({code, outcome.inTotal});
    } else {
      // Marked so that visitChildren does not evaluate and offer the same set again.
      node.state[static_cast<std::size_t>(a)] = ChildState::evaluated;
    }
  }
  // Dropping waits for the end of the loop because it shifts positions, which the loop and the
  // marks still use.
  if (any) dropFree(node, drop);
  return any;
}

// loadNode resets every state to unknown, so the states are saved and put back; otherwise sets
// already evaluated in screen could be offered twice.
void BoundSearch::rebuild(Node& node) {
  ChildState state[64];
  int free[64];
  for (int a = 0; a < node.q; ++a) {
    free[a] = node.order[static_cast<std::size_t>(a)];
    state[a] = node.state[static_cast<std::size_t>(a)];
  }
  loadNode(problem_, node.code, free, node.q, node, rebuild_);
  for (int a = 0; a < node.q; ++a) node.state[static_cast<std::size_t>(a)] = state[a];
}

void BoundSearch::orderByImportance(Node& node) {
  orderChild(node, -1, positions_.data(), keys_.data());
  permuteFree(node, positions_.data(), scratch_);
}

void BoundSearch::visitChildren(int level, Mode mode, std::vector<Subtree>* children) {
  Node& node = *levels_[static_cast<std::size_t>(level)];
  const int s1 = node.size + 1;
  const bool listed = s1 >= problem_.minSize && s1 <= problem_.maxSize;
  const bool descending = s1 < problem_.maxSize;  // else the children are of the largest size
  const int lo = std::max(s1, problem_.minSize);
  double bound = node.wholeLambda;  // lambda of S + {rc..rq}, c past the dependent ones
  for (int c = 0; c < node.q; ++c) {
    const std::size_t i = static_cast<std::size_t>(c);
    const bool bounded = c >= node.dependent;
    // Lambda cannot fall below 0, so 0 is a bound that claims nothing about a dependent child's
    // sets.
    const double childBound = bounded ? bound : 0.0;
    const double budget = bounded ? node.wholeBudget : 0.0;
    const int below = node.q - 1 - c;  // the child's free variables
    const int hi = std::min(problem_.maxSize, s1 + below);
    // Nothing to find here means nothing after it either: its sets are
    // subsets of smaller sets.
    if (!promising(childBound, budget, lo, hi)) return;
    // N becomes that of S + {rc..rq}: the removal of rc-1 waited until
    // this child was found worth a look.
    if (c > node.dependent) removeFromInverse(node, c - 1);

    const int v = node.order[i];
    estimateChild(problem_, node, c);
    ++counts_.visited;
    // A set skipped here because its U is beyond the threshold stays unknown, and its supersets
    // can still be searched below.
    if (node.state[i] == ChildState::unknown && listed &&
        !BoundProblem::beyond(node.visit[i], node.visitBudget[i], lists_.threshold(s1))) {
      const ExactOutcome outcome = evaluate(node.code | std::uint64_t{1} << v, s1);
      node.state[i] = outcome.clearlySingular ? ChildState::singular : ChildState::evaluated;
    }

    // The child's own set is dealt with, so the range now starts one size higher, and the
    // evaluation above may have tightened the thresholds.
    if (descending && below > 0 && node.state[i] != ChildState::singular &&
        promising(childBound, budget, std::max(s1 + 1, problem_.minSize), hi)) {
      // All levels share positions_, so it must be used up before open goes deeper and overwrites
      // it.
      orderChild(node, c, positions_.data(), keys_.data());
      if (mode == Mode::depthFirst) {
        Node& child = *levels_[static_cast<std::size_t>(level) + 1];
        // The light child serves when its own children already have the largest size, so it never
        // descends: with maxSize 5 and 3 members in S, s1 + 1 is 5.
        if (bounded && node.wholeBudget <= refreshBudget && s1 + 1 >= problem_.maxSize) {
          buildLightChild(node, c, positions_.data(), childBound, child);
        } else if (bounded && node.wholeBudget <= refreshBudget) {
          applyRemovals(node);
          buildChild(node, c, positions_.data(), childBound, child);
        } else {
          // A set holding dependent variables, or one whose N carries too
          // much rounding: from W and T.
          int free[64];
          for (int b = 0; b < below; ++b)
            free[b] = node.order[static_cast<std::size_t>(positions_[static_cast<std::size_t>(b)])];
          loadNode(problem_, node.code | std::uint64_t{1} << v, free, below, child, rebuild_);
        }
        open(level + 1, mode, nullptr);
      } else {
        Subtree child;
        child.code = node.code | std::uint64_t{1} << v;
        child.free.resize(static_cast<std::size_t>(below));
        for (int b = 0; b < below; ++b)
          child.free[static_cast<std::size_t>(b)] =
              node.order[static_cast<std::size_t>(positions_[static_cast<std::size_t>(b)])];
        child.bound = childBound;
        child.boundBudget = budget;
        children->push_back(std::move(child));
      }
    }

    // On to S + {rc+1..rq}: without rc, lambda rises by the ratio of rc's
    // residuals given the others; when rounding leaves none, the later
    // children get no bound.
    if (bounded) {
      // A bound of 0.2 and a factor of 0.8 give 0.25 for the next child; once the bound is 0 it
      // stays 0.
      const double factor = removalFactor(node, c);
      bound = factor > 0.0 ? bound / factor : 0.0;
    }
  }
}

// Each size has its own threshold, so one size still within reach is enough. An empty range, such
// as lo 6 and hi 5, gives false.
bool BoundSearch::promising(double bound, double budget, int lo, int hi) const {
  for (int k = lo; k <= hi; ++k)
    if (!BoundProblem::beyond(bound, budget, lists_.threshold(k))) return true;
  return false;
}

}  // namespace allusets::engine
