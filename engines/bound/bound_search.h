// One thread's share of the branch-and-bound search: subtrees of the tree
// searched depth first, in a work space made once (a node per depth).  At
// a node it
//  1. evaluates exactly each child's set whose new member looks dependent
//     on S, and drops that member when the enumeration finds the set
//     clearly singular (every set holding it is singular too);
//  2. factors the node's residual matrices if it has no inverse from its
//     parent (the root of a subtree, dependent variables around);
//  3. takes the children in order, each while its bound leaves a size to
//     find: visits its own set, evaluating it exactly when its estimate
//     could enter its list, and goes down into it when its bound leaves a
//     size below it; once a child has nothing left, no later one has (its
//     sets are subsets of smaller sets).
// Pruning compares bounds with thresholds, which are exact ratios of
// listed subsets, allowing a small margin and the bound's error budget;
// only exact ratios enter the lists.  While other threads wait for work,
// the next children of the shallowest nodes on the path go to the pool.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engines/bound/best_lists.h"
#include "engines/bound/bound.h"
#include "engines/bound/bound_node.h"
#include "engines/bound/bound_problem.h"
#include "engines/bound/exact_ratio.h"

namespace engines::bound {

class SubtreePool;

// A node to open later, by itself: its set, its free variables in order,
// and the bound its parent gave its subtree.
struct Subtree {
  std::uint64_t code = 0;
  std::vector<int> free;
  double bound = 0;
  double boundBudget = 0;
};

class BoundSearch {
 public:
  BoundSearch(const BoundProblem& problem, const sscp::SscpMatrices& matrices,
              const allsubsets::RankingOptions& options, BestLists& lists);

  // The set `code` computed exactly and offered to its list.
  ExactOutcome evaluate(std::uint64_t code, int size);

  // Opens the root (the forced variables, every other variable free in
  // the order given) with its free variables ordered by importance, and
  // lists its children as subtrees.  `dropped` receives the sets of the
  // forced variables and one other found clearly singular, in the order of
  // the variables; the other variable is left out.
  void openRoot(const Subtree& root, std::vector<Subtree>& children, std::vector<allsubsets::DependentSet>& dropped);
  // Opens a subtree's root and lists its children as subtrees.
  void expand(const Subtree& subtree, std::vector<Subtree>& children);
  // Searches a whole subtree.
  void search(const Subtree& subtree);

  const SearchCounts& counts() const { return counts_; }

  // Where to hand subtrees while threads wait for work (none: never).
  void handOutTo(SubtreePool* pool) { pool_ = pool; }

 private:
  // Depth first, children listed as subtrees, or children handed to the
  // pool as subtrees.
  enum class Mode { depthFirst, list, donate };
  // A child whose parent's N carries a larger budget than this is rebuilt
  // from W and T, for a budget of its own.
  static constexpr double refreshBudget = 1e-4;

  bool load(const Subtree& subtree);
  void open(int level, Mode mode, std::vector<Subtree>* children,
            std::vector<allsubsets::DependentSet>* dropped = nullptr);
  // Returns whether a free variable was dropped.
  bool screen(Node& node, std::vector<allsubsets::DependentSet>* dropped);
  void rebuild(Node& node);
  void orderByImportance(Node& node);
  void visitChildren(int level, Mode mode, std::vector<Subtree>* children);
  // The next child of the node at `level` (its cursor), and its subtree.
  void step(int level, Mode mode, std::vector<Subtree>* children);
  void prepareChild(int level, int c, double bound);
  // Hands the pool children of the shallowest nodes on the path that have
  // any left, while threads wait.
  void donate(int level);
  bool promising(double bound, double budget, int lo, int hi) const;

  const BoundProblem& problem_;
  BestLists& lists_;
  ExactRatio exact_;
  std::vector<std::unique_ptr<Node>> levels_;  // [depth below the subtree's root]
  RebuildScratch rebuild_;
  std::vector<double> scratch_;
  std::vector<int> positions_;
  std::vector<std::uint64_t> keys_;
  SearchCounts counts_;
  SubtreePool* pool_ = nullptr;
};

}  // namespace engines::bound
