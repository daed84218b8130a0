// The subsets as a tree, and the tree cut into shares.
//
// The variables are taken in one fixed order: the forced ones first, in
// increasing number, then the free ones, in increasing number; a variable's
// place in it is its position.  A subset is reached from the forced
// variables alone by adding its free members in increasing position, so
// each subset extends its parent by a variable of larger position, and the
// arithmetic of a subset (its factor, each subject's residuals) follows
// that one path, in whichever share and on whichever thread it is met.
//
// A share is a node X of the tree with a run of its children and all their
// descendants, and X itself in the first of its shares when X is a subset.
// X's subtree is one share when it holds few enough subsets; otherwise its
// children with large subtrees are split in turn and the others are
// grouped, in order, into runs of about the share size.  The shares depend
// only on the number of variables, the forced ones and the largest size,
// so that any number of threads or processes can divide them (each process
// every n-th, say) and merge what they found into the same tables.
#pragma once

#include <cstdint>
#include <vector>

namespace engines::hitrate_groups {

struct VariableOrder {
  std::vector<int> variable;  // the variable (from 1) at each position
  int forced = 0;             // positions 0 .. forced-1
  int depthLimit = 0;         // the most variables in a subset
  int positions() const { return static_cast<int>(variable.size()); }
};

// Variables 1..p; `forced` may repeat a variable; maxSize 0 (or above p)
// means p.  Throws std::invalid_argument for a forced variable outside 1..p.
VariableOrder orderVariables(int p, const std::vector<int>& forced, int maxSize);

// The number of nodes in a subtree whose root has `candidates` variables
// it may still add and room for `slots` more: the sum over j <= slots of
// C(candidates, j), the root included.
class SubtreeSizes {
 public:
  SubtreeSizes(int candidates, int slots);
  // Saturates at the largest std::uint64_t.
  std::uint64_t operator()(int candidates, int slots) const;

 private:
  int slots_;
  std::vector<std::uint64_t> table_;  // (c, s) at c (slots + 1) + s
};

struct Share {
  std::vector<int> path;  // positions of X's free members, increasing
  // X's children in the share: those adding positions firstChild ..
  // lastChild (none when lastChild < firstChild).
  int firstChild = 0;
  int lastChild = -1;
  bool includesRoot = false;  // X itself is evaluated here
  std::uint64_t subsets = 0;  // nodes of the share that are subsets
};

struct SubsetTree {
  VariableOrder order;
  SubtreeSizes sizes{0, 0};
  std::vector<Share> shares;  // largest first
  std::uint64_t subsets = 0;  // in all the shares
  std::uint64_t shareSize = 0;
};

// Throws std::invalid_argument when the subsets are too many to count.
SubsetTree buildSubsetTree(int p, const std::vector<int>& forced, int maxSize);

}  // namespace engines::hitrate_groups
