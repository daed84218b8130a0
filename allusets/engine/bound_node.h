// One node of the branch-and-bound tree and the arithmetic done on it.  A
// node is a set S (its code) with free variables r1..rq in a chosen order;
// child i is S + {ri} with the free variables ri+1..rq, so the sets of
// child i's subtree all lie within S + {ri..rq}, and Wilks' lambda of that
// set bounds them all.  The node holds, for W and for T, the residual
// matrix of the free variables given S (a Schur complement), from which:
//  - the U of each child's own set is lambda(S) times a ratio of diagonals;
//  - one backward (trailing-first) factorisation gives every bound
//    lambda(S + {ri..rq}) as lambda(S) times a product of trailing pivot
//    ratios;
//  - the inverse of its triangular factor gives the diagonals of the
//    inverses of every trailing block, which order each child's free
//    variables, the most important first;
//  - a rank-one sweep of ri gives the child's residual matrices.
// How far rounding may have moved each value is judged by the condition of
// its set: the trace of the inverse of the set's matrix scaled to a unit
// diagonal, kept for S and bounded for every S + {ri..rq}.
// Sizes are fixed when a level is made (at most 64 free variables): nothing
// here allocates.
#pragma once

#include <cstdint>
#include <vector>

#include "allusets/engine/bound_problem.h"

namespace allusets::engine {

// What is known of a child's own set before the search visits it.
enum class ChildState : char { unknown, evaluated, singular };

enum SideIndex { within = 0, total = 1 };

// W or T at a node.  With X that matrix, B = X(S,S)^-1 X(S,R) the
// coefficients of the free variables on S and D the own sums of squares:
struct Side {
  std::vector<double> m;           // X(R,R) - X(R,S) B: full, (a, b) at a capacity + b
  std::vector<double> g;           // B' D(S) B, the same way
  std::vector<double> f;           // backward factor rows of m (lower), then the inverse's transpose
  std::vector<double> reciprocal;  // [a]: 1 / pivot a of the factorisation
  std::vector<double> bTrace;      // [a]: bound on the trace for S + {ra..rq}
  double trace = 0;                // trace of X(S,S)^-1 scaled to a unit diagonal
};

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

  Side side[2];                     // [within], [total]
  std::vector<int> order;           // [a]: the free variable at position a (0-based number)
  std::vector<ChildState> state;    // [a]: child a's own set
  std::vector<double> bound;        // [a]: lambda(S + {ra..rq})
  std::vector<double> boundBudget;  // and its relative error budget
  std::vector<double> visit;        // [a]: U of S + {ra}
  std::vector<double> visitBudget;

  std::size_t at(int a, int b) const {
    return static_cast<std::size_t>(a) * static_cast<std::size_t>(capacity) + static_cast<std::size_t>(b);
  }
  double m(int s, int a, int b) const { return side[s].m[at(a, b)]; }
};

// Scratch space for rebuilding a node from scratch.
struct RebuildScratch {
  explicit RebuildScratch(int order);
  std::vector<double> m[2][2], g[2][2];  // [side][buffer]
  std::vector<int> members;
};

// The node for set `code` with free variables free[0..q-1] in that order,
// computed from W and T by sweeping the members of S one by one.
void loadNode(const BoundProblem& problem, std::uint64_t code, const int* free, int q, Node& node,
              RebuildScratch& scratch);

// Drops the free variables marked in `drop` (by position), keeping the
// order of the others.
void dropFree(Node& node, const char* drop);

// Puts the free variable at position from[a] at position a.
void permuteFree(Node& node, const int* from, std::vector<double>& scratch);

// The backward factorisation of the residual matrices, its inverse, and
// the bounds of every child with their error budgets.  Dependent variables
// found on the way are moved to the front (their children's subtrees get
// bound 0; the subtrees of the others do not hold them); the others keep
// their order.
void factorAndBound(const BoundProblem& problem, Node& node, std::vector<double>& scratch);

// The positions of child i's free variables (positions i+1..q-1 of the
// node) in the child's order: the most important in the child's whole set
// S + {ri..rq} first, where a variable's importance is how much lambda
// rises when it is left out: the ratio of the diagonals of the inverses of
// W and T.  Free variables at the front, dependent ones, come first.
// i = -1 orders the node's own free variables.  `keys` is scratch of q
// entries.
void orderChild(const Node& node, int i, int* positions, double* keys);

// The U of child i's own set and its error budget, into visit[i] and
// visitBudget[i].
void estimateChild(const BoundProblem& problem, Node& node, int i);

// Child i of the parent, with its free variables at the parent's positions
// `positions` (q - 1 - i of them), into `child`.
void buildChild(const BoundProblem& problem, const Node& parent, int i, const int* positions, Node& child);

}  // namespace allusets::engine
