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
  for (int depth = 0; depth <= free; ++depth) levels_.push_back(std::make_unique<Node>(free - depth));
  const std::size_t n = static_cast<std::size_t>(problem.order);
  scratch_.resize(2 * n * n + 2 * n);
  positions_.resize(n);
  keys_.resize(n);
}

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

bool BoundSearch::promising(double bound, double budget, int lo, int hi) const {
  for (int k = lo; k <= hi; ++k)
    if (!BoundProblem::beyond(bound, budget, lists_.threshold(k))) return true;
  return false;
}

bool BoundSearch::load(const Subtree& subtree) {
  const int size = std::popcount(subtree.code);
  const int q = static_cast<int>(subtree.free.size());
  if (size >= problem_.maxSize || q == 0) return false;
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

void BoundSearch::open(int level, Mode mode, std::vector<Subtree>* children, std::vector<DependentSet>* dropped) {
  Node& node = *levels_[static_cast<std::size_t>(level)];
  ++counts_.nodes;
  screen(node, dropped);
  if (dropped) orderByImportance(node);
  factorAndBound(problem_, node, scratch_);
  const int alive = visitChildren(node);
  descend(level, alive, mode, children);
}

void BoundSearch::screen(Node& node, std::vector<DependentSet>* dropped) {
  char drop[64] = {};
  bool any = false;
  for (int a = 0; a < node.q; ++a) {
    if (node.state[static_cast<std::size_t>(a)] != ChildState::unknown) continue;
    const int v = node.order[static_cast<std::size_t>(a)];
    bool suspect = false;
    for (int s = 0; s < 2; ++s) suspect = suspect || !(node.m(s, a, a) / problem_.ownOf(s, v) > problem_.suspectLevel);
    if (!suspect) continue;
    const std::uint64_t code = node.code | std::uint64_t{1} << v;
    const ExactOutcome outcome = evaluate(code, node.size + 1);
    if (outcome.clearlySingular) {
      drop[a] = 1;
      any = true;
      if (dropped) dropped->push_back({code, outcome.inTotal});
    } else {
      node.state[static_cast<std::size_t>(a)] = ChildState::evaluated;
    }
  }
  if (any) dropFree(node, drop);
}

void BoundSearch::orderByImportance(Node& node) {
  factorAndBound(problem_, node, scratch_);
  orderChild(node, -1, positions_.data(), keys_.data());
  permuteFree(node, positions_.data(), scratch_);
}

int BoundSearch::visitChildren(Node& node) {
  const int s1 = node.size + 1;
  const bool listed = s1 >= problem_.minSize && s1 <= problem_.maxSize;
  for (int a = 0; a < node.q; ++a) {
    const std::size_t i = static_cast<std::size_t>(a);
    const int hi = std::min(problem_.maxSize, s1 + node.q - 1 - a);
    if (!promising(node.bound[i], node.boundBudget[i], std::max(s1, problem_.minSize), hi)) return a;
    const int v = node.order[i];
    estimateChild(problem_, node, a);
    ++counts_.visited;
    if (node.state[i] != ChildState::unknown || !listed) continue;
    if (BoundProblem::beyond(node.visit[i], node.visitBudget[i], lists_.threshold(s1))) continue;
    const ExactOutcome outcome = evaluate(node.code | std::uint64_t{1} << v, s1);
    node.state[i] = outcome.clearlySingular ? ChildState::singular : ChildState::evaluated;
  }
  return node.q;
}

void BoundSearch::descend(int level, int alive, Mode mode, std::vector<Subtree>* children) {
  Node& node = *levels_[static_cast<std::size_t>(level)];
  if (node.size + 1 >= problem_.maxSize) return;  // the children are of the largest size
  const int lo = std::max(node.size + 2, problem_.minSize);
  for (int a = 0; a < alive; ++a) {
    const std::size_t i = static_cast<std::size_t>(a);
    const int below = node.q - 1 - a;  // the child's free variables
    if (node.state[i] == ChildState::singular || below == 0) continue;
    if (!promising(node.bound[i], node.boundBudget[i], lo, std::min(problem_.maxSize, node.size + 1 + below))) break;
    orderChild(node, a, positions_.data(), keys_.data());
    if (mode == Mode::depthFirst) {
      buildChild(problem_, node, a, positions_.data(), *levels_[static_cast<std::size_t>(level) + 1]);
      open(level + 1, mode, nullptr);
    } else {
      Subtree child;
      child.code = node.code | std::uint64_t{1} << node.order[i];
      child.free.resize(static_cast<std::size_t>(below));
      for (int b = 0; b < below; ++b)
        child.free[static_cast<std::size_t>(b)] =
            node.order[static_cast<std::size_t>(positions_[static_cast<std::size_t>(b)])];
      child.bound = node.bound[i];
      child.boundBudget = node.boundBudget[i];
      children->push_back(std::move(child));
    }
  }
}

}  // namespace allusets::engine
