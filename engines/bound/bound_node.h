// One node of the branch-and-bound tree and the arithmetic done on it.  A
// node is a set S (its code) with free variables r1..rq in a chosen order;
// child c is S + {rc} with the free variables rc+1..rq, so the sets of
// child c's subtree all lie within A_c = S + {rc..rq}, and Wilks' lambda
// of A_c bounds them all.  The node holds, for W and for T:
//  - M, the residual matrix of the free variables given S (a Schur
//    complement): the U of child c's own set is lambda(S) times the ratio
//    of the diagonals of M at c, and a rank-one sweep of rc gives the
//    child's M;
//  - N, the inverse of M, which is the block of the free variables in the
//    inverse of the matrix of the node's whole set A_1.  Removing rc from
//    N (a rank-one downdate) gives the N of A_c+1, and lambda(A_c+1) is
//    lambda(A_c) over the ratio of the diagonals of N at c; the diagonals
//    of N order a child's free variables (the most important, the one whose
//    removal raises lambda most, first); and child c's own N is the N of
//    A_c without rc, a copy.
// So a child costs a number of operations of the order of q squared.  A
// subtree's root, and a child whose set holds variables found dependent,
// gets its N from a backward (trailing-first) factorisation of M instead,
// which also moves variables that are dependent on the ones after them to
// the front: the children holding them get no bound.
// How far rounding may have moved each value is judged by the condition of
// its set: the trace of the inverse of the set's matrix scaled to a unit
// diagonal, kept for S, and computed for a whole set when its N is
// factored (the sets below it are subsets and no worse conditioned, but
// their N carry its rounding).
// Sizes are fixed when a level is made (at most 64 free variables): nothing
// here allocates.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/bound/bound_problem.h"

namespace engines::bound {

// What is known of a child's own set before the search visits it.
enum class ChildState : char { unknown, evaluated, singular };

enum SideIndex { within = 0, total = 1 };

// W or T at a node.  With X that matrix, B = X(S,S)^-1 X(S,R) the
// coefficients of the free variables on S and D the own sums of squares:
struct Side {
  std::vector<double> m;  // X(R,R) - X(R,S) B: full, (a, b) at a capacity + b
  std::vector<double> g;  // B' D(S) B, the same way (only where the node was built from W and T)
  // The inverse of m over the positions after the dependent ones, as it
  // was before the removals still pending; row l of `removed` holds the
  // column of the inverse that removing position l subtracted (over the
  // positions after l), and `diagonal` the inverse's diagonal after them.
  std::vector<double> n, removed, diagonal;
  std::vector<double> f;           // scratch: the backward factor of m, then its inverse
  std::vector<double> reciprocal;  // scratch: 1 / the factor's pivots; then the removals' pivots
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
  // Whether N is still to be factored (a subtree's root, a child whose set
  // holds dependent variables, a node that dropped free variables).
  bool unfactored = true;
  bool hasG = false;       // whether g holds anything (built from W and T)
  double wholeLambda = 1;  // lambda of S and the free variables after the dependent ones
  // The error budget of every bound and estimate below this node whose set
  // lies within that whole set (from the node where N was factored).
  double wholeBudget = 0;
  int current = 0;  // N has had positions dependent..current-1 removed
  int applied = 0;  // of which dependent..applied-1 are applied to n
  // A node whose children are of the largest size only needs the
  // diagonal of M and a few columns of N: a light one holds M's diagonal
  // alone and reads its N from its parent's (`source`, at the parent's
  // positions `map`), removals pending there included.
  bool light = false;
  const Node* source = nullptr;
  std::vector<int> map;
  // The search's place among the children: the next one, and lambda of
  // S + {rc..rq} for it.
  int cursor = 0;
  double cursorBound = 0;

  Side side[2];                   // [within], [total]
  std::vector<int> order;         // [a]: the free variable at position a (0-based number)
  std::vector<ChildState> state;  // [a]: child a's own set
  std::vector<double> visit;      // [a]: U of S + {ra}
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
// computed from W and T by sweeping the members of S one by one; N is left
// to factorNode.
void loadNode(const BoundProblem& problem, std::uint64_t code, const int* free, int q, Node& node,
              RebuildScratch& scratch);

// Drops the free variables marked in `drop` (by position), keeping the
// order of the others; N is to be factored again.
void dropFree(Node& node, const char* drop);

// Puts the free variable at position from[a] at position a (N too, when
// it is factored and the dependent positions stay where they are).
void permuteFree(Node& node, const int* from, std::vector<double>& scratch);

// N from the backward factorisation of M, the dependent variables at the
// front, lambda of the whole set and the budget of the bounds.
void factorNode(const BoundProblem& problem, Node& node, std::vector<double>& scratch);

// The factor by which lambda of S + {rc+1..rq} exceeds lambda of
// S + {rc..rq} while N is the N of the latter: the ratio of the residuals
// of rc given the rest, within groups over total (the diagonals of N at c,
// total over within), at most 1; 0 when rounding leaves no such factor.
double removalFactor(const Node& node, int c);

// Removes position c (== current) from N, leaving the N of the set
// S + {rc+1..rq}: only its diagonal and the column removed, the rest when
// applyRemovals is called.
void removeFromInverse(Node& node, int c);

// Applies the pending removals to n (over the positions from `current`).
void applyRemovals(Node& node);

// The positions of child c's free variables (positions c+1..q-1) in the
// child's order, while N is the N of S + {rc..rq} (or of the whole set, for
// c before the first independent position; only its diagonal is used): the most important first, the
// importance of a variable being the ratio of the diagonals of N, within
// groups over total.  Dependent variables come first.  c = -1 orders the
// node's own free variables.  `keys` is scratch of q entries.
void orderChild(const Node& node, int c, int* positions, std::uint64_t* keys);

// The U of child c's own set and its error budget, into visit[c] and
// visitBudget[c].
void estimateChild(const BoundProblem& problem, Node& node, int c);

// Child c of the parent, past the dependent positions, with its free
// variables at the parent's positions `positions` (q - 1 - c of them),
// into `child`: its M swept from the parent's, its N a copy of the
// parent's (which must be that of S + {rc..rq}, removals applied); `bound`
// is lambda of S + {rc..rq}.
void buildChild(const Node& parent, int c, const int* positions, double bound, Node& child);

// The same for a child whose children are all of the largest size: a light
// node, which reads the parent's N as it stands (removals pending
// included) for as long as it is searched.
void buildLightChild(const Node& parent, int c, const int* positions, double bound, Node& child);

}  // namespace engines::bound
