// One node of the branch-and-bound tree and the arithmetic done on it.  A
// node is a set S (its code) with free variables r1..rq in a chosen order;
// child i is S + {ri} with the free variables ri+1..rq, so the sets of
// child i's subtree all lie within S + {ri..rq}, and Wilks' lambda of that
// set bounds them all.  The node holds the residual matrices of W and T for
// the free variables given S (Schur complements), from which:
//  - the U of each child's own set is lambda(S) times a ratio of diagonals;
//  - one backward (trailing-first) factorisation gives every bound
//    lambda(S + {ri..rq}) as lambda(S) times a product of trailing pivot
//    ratios;
//  - the inverse of its triangular factor gives the diagonals of the
//    inverses of every trailing block, which order each child's free
//    variables, the most important first;
//  - a rank-one sweep of ri gives the child's residual matrices.
// Sizes are fixed when a level is made (at most 64 free variables): nothing
// here allocates.
#pragma once

#include <cstdint>
#include <vector>

#include "allusets/engine/bound_problem.h"

namespace allusets::engine {

// What is known of a child's own set before the search visits it.
enum class ChildState : char { unknown, evaluated, singular };

struct Node {
  explicit Node(int capacity);

  int capacity = 0;  // free variables this level can hold
  int q = 0;         // free variables
  // Free variables at the front found dependent, within groups or in total,
  // on the ones after them: children 0..dependent-1 get no bound.
  int dependent = 0;
  std::uint64_t code = 0;  // S
  int size = 0;            // members of S
  double lambda = 1;       // Wilks' lambda of S, as this search computes it
  double budget = 0;       // and its relative error budget
  bool inverted = false;   // whether the factors have been inverted yet

  std::vector<int> order;           // [a]: the free variable at position a (0-based number)
  std::vector<ChildState> state;    // [a]: child a's own set
  std::vector<double> mw, mt;       // residual matrices, full, (a, b) at a capacity + b
  std::vector<double> fw, ft;       // their backward factors (lower), then the inverses' transposes
  std::vector<double> iw, it;       // reciprocals of the pivots
  std::vector<double> bound;        // [a]: lambda(S + {ra..rq})
  std::vector<double> boundBudget;  // and its error budget
  std::vector<double> visit;        // [a]: U of S + {ra}
  std::vector<double> visitBudget;

  double& w(int a, int b) { return mw[at(a, b)]; }
  double& t(int a, int b) { return mt[at(a, b)]; }
  double w(int a, int b) const { return mw[at(a, b)]; }
  double t(int a, int b) const { return mt[at(a, b)]; }
  std::size_t at(int a, int b) const {
    return static_cast<std::size_t>(a) * static_cast<std::size_t>(capacity) + static_cast<std::size_t>(b);
  }
};

// Scratch space for rebuilding a node from scratch.
struct RebuildScratch {
  explicit RebuildScratch(int order);
  std::vector<double> w, t;
  std::vector<int> members;
};

// The node for set `code` with free variables free[0..q-1] in that order,
// its residual matrices, lambda and budget computed from W and T by
// sweeping the members of S one by one.
void loadNode(const BoundProblem& problem, std::uint64_t code, const int* free, int q, Node& node,
              RebuildScratch& scratch);

// Drops the free variables marked in `drop` (by position), keeping the
// order of the others.
void dropFree(Node& node, const char* drop);

// Puts the free variable at position from[a] at position a.
void permuteFree(Node& node, const int* from, std::vector<double>& scratch);

// The backward factorisation of the residual matrices and the bounds of
// every child.  Dependent variables found on the way are moved to the
// front (their children's subtrees get bound 0, those of the others do not
// hold them); the others keep their order.
void factorAndBound(const BoundProblem& problem, Node& node, std::vector<double>& scratch);

// The inverses of the factors (once per node, before the first child is
// ordered).
void invertFactors(Node& node, std::vector<double>& scratch);

// The positions of child i's free variables (positions i+1..q-1 of the
// node) in the child's order: the most important in the child's whole set
// S + {ri..rq} first, where a variable's importance is how much lambda
// rises when it is left out: the ratio of the diagonals of the inverses of
// W and T.  Free variables at the front, dependent ones, come first.
// `keys` is scratch of q entries.
void orderChild(const Node& node, int i, int* positions, double* keys);

// Child i of the parent, with its free variables at the parent's positions
// `positions` (q - 1 - i of them), into `child`.
void buildChild(const Node& parent, int i, const int* positions, Node& child);

}  // namespace allusets::engine
