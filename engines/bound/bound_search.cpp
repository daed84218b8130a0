/*
 * Walks a subtree of variable sets, pruning by lambda bounds, sending sets that may still rank to
 * the exact evaluator and offering those with a ratio to the lists. A subtree is loaded into level
 * 0 and opened: doubtful variables are screened out, the inverse is factored if needed, and the
 * children are stepped through in order. Each step either builds the child one level down and
 * descends, or packs it as a Subtree for the caller's list or the pool. The levels, positions_ and
 * scratch_ are reused throughout, so what is computed for one child must be consumed before the
 * next is stepped.
 */
#include "engines/bound/bound_search.h"

#include <algorithm>
#include <bit>

#include "engines/bound/subtree_pool.h"

namespace engines::bound {

BoundSearch::BoundSearch(const BoundProblem& problem, const sscp::SscpMatrices& matrices,
                         const allsubsets::RankingOptions& options, BestLists& lists)
    : problem_(problem), lists_(lists), exact_(matrices, options), rebuild_(problem.order) {
  // A child has at least one free variable fewer than its parent, so capacities shrink by one per
  // level: with 10 variables and 2 forced, the levels hold 8, 7, down to 0.
  const int free = problem.order - std::popcount(problem.forced);
  for (int depth = 0; depth <= free; ++depth) levels_.push_back(std::make_unique<Node>(free - depth));
  const std::size_t n = static_cast<std::size_t>(problem.order);
  scratch_.resize(2 * n * n + 2 * n);
  positions_.resize(n);
  keys_.resize(n);
}

// The outcome is returned as well as recorded, because callers must tell a clearly singular set,
// whose supersets can be skipped, from one that merely has no ratio.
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
  // Only sizes the subtree can reach and that are ranked count: with 3 members, 4 free variables,
  // minSize 5 and maxSize 6, thresholds 5 and 6 are tried. The lists may have tightened since the
  // subtree was queued.
  if (!promising(subtree.bound, subtree.boundBudget, std::max(size + 1, problem_.minSize),
                 std::min(problem_.maxSize, size + q)))
    return false;
  loadNode(problem_, subtree.code, subtree.free.data(), q, *levels_[0], rebuild_);
  return true;
}

void BoundSearch::openRoot(const Subtree& root, std::vector<Subtree>& children,
                           std::vector<allsubsets::DependentSet>& dropped) {
  if (load(root)) open(0, Mode::list, &children, &dropped);
}

void BoundSearch::expand(const Subtree& subtree, std::vector<Subtree>& children) {
  if (load(subtree)) open(0, Mode::list, &children);
}

void BoundSearch::search(const Subtree& subtree) {
  if (load(subtree)) open(0, Mode::depthFirst, nullptr);
}

// The order matters: screening may drop variables and leave the inverse to be factored again, and
// the ordering by importance reads that inverse's diagonal. A node swept from its parent is first
// recomputed from W and T if it lost variables.
void BoundSearch::open(int level, Mode mode, std::vector<Subtree>* children,
                       std::vector<allsubsets::DependentSet>* dropped) {
  Node& node = *levels_[static_cast<std::size_t>(level)];
  ++counts_.nodes;
  if (screen(node, dropped) && !node.hasG) rebuild(node);
  if (node.unfactored) factorNode(problem_, node, scratch_);
  if (dropped) orderByImportance(node);
  visitChildren(level, mode, children);
}

bool BoundSearch::screen(Node& node, std::vector<allsubsets::DependentSet>* dropped) {
  char drop[64] = {};
  bool any = false;
  for (int a = 0; a < node.q; ++a) {
    if (node.state[static_cast<std::size_t>(a)] != ChildState::unknown) continue;
    const int v = node.order[static_cast<std::size_t>(a)];
    bool suspect = false;
    // Written as a negated comparison so that a NaN residual counts as suspect too.
    for (int s = 0; s < 2; ++s) suspect = suspect || !(node.m(s, a, a) / problem_.ownOf(s, v) > problem_.suspectLevel);
    if (!suspect) continue;
    const std::uint64_t code = node.code | std::uint64_t{1} << v;
    const ExactOutcome outcome = evaluate(code, node.size + 1);
    if (outcome.clearlySingular) {
      // A clearly singular set makes its supersets singular, so the variable leaves the whole
      // node, not just this child.
      drop[a] = 1;
      any = true;
      if (dropped) dropped->push_back({code, outcome.inTotal});
    } else {
      // Marked so that step does not evaluate and offer the same set again.
      node.state[static_cast<std::size_t>(a)] = ChildState::evaluated;
    }
  }
  if (any) dropFree(node, drop);
  return any;
}

// The order and states are copied out first because loadNode fills the very node they come from;
// restoring the states keeps sets already evaluated from being evaluated twice.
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
  node.cursor = 0;
  node.cursorBound = node.wholeLambda;
  while (node.cursor < node.q) {
    if (pool_ && mode == Mode::depthFirst && pool_->hungry()) donate(level);
    // Tested again because donate may have used up this node's remaining children.
    if (node.cursor < node.q) step(level, mode, children);
  }
}

// Goes from the shallowest level down, where the remaining subtrees tend to be largest. Levels
// above the current one have already moved their cursor past the child being searched, so only
// untouched children are given away.
void BoundSearch::donate(int level) {
  for (int l = 0; l <= level; ++l) {
    const Node& node = *levels_[static_cast<std::size_t>(l)];
    // Not while a light child reads the node's inverse in place; not for
    // subtrees of less than two levels.
    if (l < level && levels_[static_cast<std::size_t>(l) + 1]->light) continue;
    if (node.size + 3 > problem_.maxSize) continue;
    while (node.cursor < node.q && pool_->hungry()) step(l, Mode::donate, nullptr);
    if (!pool_->hungry()) return;
  }
}

void BoundSearch::step(int level, Mode mode, std::vector<Subtree>* children) {
  Node& node = *levels_[static_cast<std::size_t>(level)];
  const int c = node.cursor;
  const std::size_t i = static_cast<std::size_t>(c);
  const int s1 = node.size + 1;
  const bool bounded = c >= node.dependent;
  const double bound = bounded ? node.cursorBound : 0.0;  // lambda of S + {rc..rq}
  const double budget = bounded ? node.wholeBudget : 0.0;
  const int below = node.q - 1 - c;  // the child's free variables
  // When too few variables remain to reach minSize the range is empty and the loop ends: with 2
  // members, 5 free variables and minSize 6, child 2 reaches at most 3 + 2 = 5.
  const int hi = std::min(problem_.maxSize, s1 + below);
  // Nothing to find here means nothing after it either: its sets are
  // subsets of smaller sets.
  if (!promising(bound, budget, std::max(s1, problem_.minSize), hi)) {
    node.cursor = node.q;
    return;
  }
  // N becomes that of S + {rc..rq}: the removal of rc-1 waited until this
  // child was found worth a look.
  if (c > node.dependent) removeFromInverse(node, c - 1);

  const int v = node.order[i];
  const std::uint64_t code = node.code | std::uint64_t{1} << v;
  estimateChild(problem_, node, c);
  ++counts_.visited;
  if (node.state[i] == ChildState::unknown && s1 >= problem_.minSize && s1 <= problem_.maxSize &&
      !BoundProblem::beyond(node.visit[i], node.visitBudget[i], lists_.threshold(s1))) {
    const ExactOutcome outcome = evaluate(code, s1);
    node.state[i] = outcome.clearlySingular ? ChildState::singular : ChildState::evaluated;
  }
  // The bound is tested again without the child's own size, which has just been dealt with.
  const bool down = s1 < problem_.maxSize && below > 0 && node.state[i] != ChildState::singular &&
                    promising(bound, budget, std::max(s1 + 1, problem_.minSize), hi);
  if (down) {
    orderChild(node, c, positions_.data(), keys_.data());
    if (mode == Mode::depthFirst) {
      prepareChild(level, c, bound);
    } else {
      Subtree child;
      child.code = code;
      child.free.resize(static_cast<std::size_t>(below));
      // Variable numbers are stored, not positions, since the subtree is later loaded from W and T
      // without this node.
      for (int b = 0; b < below; ++b)
        child.free[static_cast<std::size_t>(b)] =
            node.order[static_cast<std::size_t>(positions_[static_cast<std::size_t>(b)])];
      child.bound = bound;
      child.boundBudget = budget;
      if (mode == Mode::list) {
        children->push_back(std::move(child));
      } else {
        pool_->push(std::move(child));
      }
    }
  }
  // On to S + {rc+1..rq}: without rc, lambda rises by the ratio of rc's
  // residuals given the others; when rounding leaves none, the later
  // children get no bound.
  if (bounded) {
    // With a bound of 0.2 and a factor of 0.8, the next child's bound is 0.25. A bound of 0 stays
    // 0 from then on.
    const double factor = removalFactor(node, c);
    node.cursorBound = factor > 0.0 ? bound / factor : 0.0;
  }
  // Must precede the descent: donate, called from a deeper level, may step this node and would
  // otherwise hand out child c again.
  node.cursor = c + 1;
  if (down && mode == Mode::depthFirst) open(level + 1, mode, nullptr);
}

void BoundSearch::prepareChild(int level, int c, double bound) {
  Node& node = *levels_[static_cast<std::size_t>(level)];
  Node& child = *levels_[static_cast<std::size_t>(level) + 1];
  // A child inherits the inverse unless its set holds dependent variables,
  // the inverse carries too much rounding, or rounding left its new member
  // no residual to sweep with.
  const bool inherits = c >= node.dependent && node.wholeBudget <= refreshBudget && node.m(within, c, c) > 0.0 &&
                        node.m(total, c, c) > 0.0;
  // The child has size + 1 members, so its own children reach maxSize and a light node is enough.
  if (inherits && node.size + 2 >= problem_.maxSize) {
    buildLightChild(node, c, positions_.data(), bound, child);
  } else if (inherits) {
    applyRemovals(node);
    buildChild(node, c, positions_.data(), bound, child);
  } else {
    // From W and T.
    int free[64];
    const int below = node.q - 1 - c;
    for (int b = 0; b < below; ++b)
      free[b] = node.order[static_cast<std::size_t>(positions_[static_cast<std::size_t>(b)])];
    loadNode(problem_, node.code | std::uint64_t{1} << node.order[static_cast<std::size_t>(c)], free, below, child,
             rebuild_);
  }
}

// One size still open is enough. An infinite budget or a NaN bound prunes nothing, and an empty
// range gives false.
bool BoundSearch::promising(double bound, double budget, int lo, int hi) const {
  for (int k = lo; k <= hi; ++k)
    if (!BoundProblem::beyond(bound, budget, lists_.threshold(k))) return true;
  return false;
}

}  // namespace engines::bound
