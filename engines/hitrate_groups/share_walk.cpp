/*
 * Counts the hits of a share's subsets block by block. For each node the factor is extended by one
 * position, then step() carries q, u and the residuals to the same level, and refit() decides the
 * subjects whose removal share is too small for the pass. The depth-first walk overwrites the
 * levels as it moves, so they describe just the current path and block, while hits_ and marked_
 * last for the whole share, indexed by node number. Rows reach the tables during the last block,
 * left-out subsets and the counted total in settle().
 */
#include "engines/hitrate_groups/share_walk.h"

#include <algorithm>

#include "engines/hitrate_groups/subject_pass.h"

namespace engines::hitrate_groups {

ShareWalker::ShareWalker(const SearchPlan& plan, int largestSize)
    : plan_(plan),
      factor_(plan, largestSize > 0 ? largestSize : plan.tree.order.depthLimit),
      positions_(plan.data.positions),
      depthLimit_(largestSize > 0 ? largestSize : plan.tree.order.depthLimit),
      groups_(plan.data.groups),
      lanes_(static_cast<std::size_t>(plan.blockLanes)),
      refitLanes_(static_cast<std::size_t>(plan.blockLanes), 0),
      refits_(plan.refit) {
  const std::size_t others = static_cast<std::size_t>(groups_ - 1);
  const std::size_t levels = static_cast<std::size_t>(std::max(depthLimit_, 1));
  // One column stands in for the root's q and the others for its u, which is why step() takes
  // parentU from lanes_ onward.
  zeros_ = numeric::AlignedDoubles(lanes_ * (others + 1));
  q_ = numeric::AlignedDoubles(lanes_ * levels);
  u_ = numeric::AlignedDoubles(lanes_ * others * levels);
  columnStart_.assign(levels + 1, 0);
  std::size_t columns = 0;
  // A node at level l has its last member at position l - 1 or later, so its columns start at
  // position l. With 5 positions and 4 levels the starts are 0, 4 and 7 for levels 1 to 3, and 9
  // columns are allocated.
  for (std::size_t l = 1; l < levels; ++l) {
    columnStart_[l] = columns;
    columns += static_cast<std::size_t>(positions_) - l;
  }
  columns_ = numeric::AlignedDoubles(columns * lanes_);
  z_ = numeric::AlignedDoubles(lanes_);
  // Sized for the largest share of the plan, so walk() can reuse the arrays and clear just the
  // front part that its share needs.
  std::uint64_t largest = 0;
  for (const Share& share : plan.tree.shares) largest = std::max(largest, share.subsets);
  hits_.assign(static_cast<std::size_t>(largest) * static_cast<std::size_t>(groups_), 0);
  marked_.assign(static_cast<std::size_t>(largest), 0);
  variables_.reserve(static_cast<std::size_t>(depthLimit_));
}

// Needs a successful factor_.extend(level, v, ...) just before it, because the reciprocal, the
// mean-difference step, the squared lengths and the new column are all read from level + 1 of the
// factor.
PassOutcome ShareWalker::step(int level, int v, bool classify, bool children, bool decide, const SubjectBlock& block,
                              double* outQ, double* outU) {
  const std::size_t others = static_cast<std::size_t>(groups_ - 1);
  const std::size_t next = static_cast<std::size_t>(level) + 1;
  // Level l's residual of position w: at the root, the data; below it,
  // the level's own columns.
  const auto residual = [&](int l, int w) -> const double* {
    if (l == 0) return plan_.data.column(w) + block.firstSlot;
    return columns_.data() + (columnStart_[static_cast<std::size_t>(l)] + static_cast<std::size_t>(w - l)) * lanes_;
  };
  const auto childResidual = [&](int w) {
    return columns_.data() + (columnStart_[next] + static_cast<std::size_t>(w) - next) * lanes_;
  };
  SubjectPass pass;
  pass.lanes = block.lanes;
  pass.residual = residual(level, v);
  pass.reciprocal = factor_.reciprocal(static_cast<int>(next));
  pass.parentQ = level == 0 ? zeros_.data() : q_.data() + static_cast<std::size_t>(level) * lanes_;
  pass.parentU = level == 0 ? zeros_.data() + lanes_ : u_.data() + static_cast<std::size_t>(level) * others * lanes_;
  // A node with children writes level + 1 of the walker's own arrays, where its children look for
  // their parent. A node without children writes to the caller's buffers, or keeps nothing when
  // those are null.
  pass.childQ = children ? q_.data() + next * lanes_ : outQ;
  pass.childU = children ? u_.data() + next * others * lanes_ : outU;
  pass.uStride = lanes_;
  pass.others = groups_ - 1;
  pass.earlier = block.group;
  pass.step = factor_.step(static_cast<int>(next));
  pass.squaredLength = factor_.squaredLength(static_cast<int>(next));
  pass.otherLogPrior = plan_.otherLogPrior[static_cast<std::size_t>(block.group)].data();
  pass.ownLogPrior = plan_.logPrior[static_cast<std::size_t>(block.group)];
  pass.c = plan_.removal[static_cast<std::size_t>(block.group)];
  pass.halfK = plan_.halfK;
  pass.classify = classify;
  pass.counted = plan_.data.counted.data() + block.firstSlot;
  if (children && v + 1 < positions_) {
    pass.live = positions_ - 1 - v;
    pass.parentColumns = residual(level, v + 1);
    // The root reads the pooled data directly, whose columns are a full `slots` apart; deeper
    // levels read this walker's columns, `lanes_` apart.
    pass.parentStride = level == 0 ? static_cast<std::size_t>(plan_.data.slots) : lanes_;
    pass.childColumns = childResidual(v + 1);
    pass.childStride = lanes_;
    pass.coefficient = factor_.column(static_cast<int>(next), v + 1);
  }
  pass.z = z_.data();
  pass.refit = refitLanes_.data();
  PassOutcome outcome = runSubjectPass(pass, plan_.vectorLanes);
  if (outcome.refit && decide) refit(level, v, classify, block, outcome);
  return outcome;
}

// The pass left these subjects out of outcome.hits, so adding them here counts none twice. One
// singular removal settles the whole subset, and the early return may leave the hits incomplete,
// which does no harm because the callers drop an undefined node's hits.
void ShareWalker::refit(int level, int v, bool classify, const SubjectBlock& block, PassOutcome& outcome) {
  refitPositions_.clear();
  for (int l = 1; l <= level; ++l) refitPositions_.push_back(factor_.position(l));
  refitPositions_.push_back(v);
  for (int i = 0; i < block.lanes; ++i) {
    if (refitLanes_[static_cast<std::size_t>(i)] == 0) continue;
    const int subject = plan_.data.subjectOfSlot[static_cast<std::size_t>(block.firstSlot + i)];
    const RefitClassification r =
        refits_.classify(subject, refitPositions_.data(), static_cast<int>(refitPositions_.size()));
    if (r.singular) {
      outcome.undefined = true;
      return;
    }
    if (classify && r.assigned == block.group) ++outcome.hits;
  }
}

// The first block that finds the share's root singular ends the walk, since every subset of the
// share contains that root's members.
void ShareWalker::walk(const Share& share, SearchTables& tables) {
  std::fill(hits_.begin(), hits_.begin() + static_cast<std::ptrdiff_t>(share.subsets * groups_), 0);
  std::fill(marked_.begin(), marked_.begin() + static_cast<std::ptrdiff_t>(share.subsets), 0);
  marks_.clear();
  shareLeftOut_ = false;
  for (std::size_t b = 0; b < plan_.blocks.size() && !shareLeftOut_; ++b)
    walkBlock(share, plan_.blocks[b], b + 1 == plan_.blocks.size(), tables);
  settle(share, tables);
}

void ShareWalker::walkBlock(const Share& share, const SubjectBlock& block, bool last, SearchTables& tables) {
  // The path is walked anew for each block: the levels still hold the residuals and products of
  // the previous block's subjects.
  factor_.startGroup(block.group);
  const int forced = plan_.tree.order.forced;
  const int pathLength = forced + static_cast<int>(share.path.size());
  const bool rootHasChildren = share.lastChild >= share.firstChild;
  int level = 0;
  for (int k = 0; k < pathLength; ++k) {
    // Forced variables occupy the first positions of the order, so position k is also the k-th
    // step; share.path continues after them.
    const int v = k < forced ? k : share.path[static_cast<std::size_t>(k - forced)];
    const bool root = k + 1 == pathLength;
    const bool children = !root || rootHasChildren;
    const bool classify = root && share.includesRoot;
    if (!factor_.extend(level, v, children)) {
      shareLeftOut_ = true;
      return;
    }
    const PassOutcome outcome = step(level, v, classify, children, root, block);
    ++level;
    // Nodes above the root are stepped with `decide` false, so their small removal shares are not
    // examined. Nothing is missed, as a removal share only shrinks when members are added and the
    // root's own check covers them.
    if (root && outcome.undefined) {
      shareLeftOut_ = true;
      return;
    }
    if (classify) hits_[static_cast<std::size_t>(block.group)] += outcome.hits;
  }
  if (share.includesRoot && last) offer(0, level, tables);
  // Nodes are numbered in preorder, each subtree taking as many numbers as it has subsets. With 4
  // positions, depth limit 3 and root {0} included, the root is 0, {0,1} is 1 with its children 2
  // and 3, {0,2} is 4 with child 5, and {0,3} is 6. Every block must reproduce these numbers, as
  // hits_ and marked_ are indexed by them.
  std::uint64_t node = share.includesRoot ? 1 : 0;
  for (int v = share.firstChild; v <= share.lastChild; ++v) {
    descend(level, v, node, block, last, tables);
    node += plan_.tree.sizes(positions_ - 1 - v, depthLimit_ - level - 1);
  }
}

void ShareWalker::descend(int level, int v, std::uint64_t node, const SubjectBlock& block, bool last,
                          SearchTables& tables) {
  // An earlier block left this subtree out. The caller still advances by the subtree's full size,
  // so the siblings keep their numbers.
  if (marked_[static_cast<std::size_t>(node)]) return;
  const int depth = level + 1;
  const bool children = depth < depthLimit_ && v + 1 < positions_;
  if (!factor_.extend(level, v, children)) {
    mark(node, level, v);
    return;
  }
  const PassOutcome outcome = step(level, v, true, children, true, block);
  if (outcome.undefined) {
    mark(node, level, v);
    return;
  }
  // Added, not assigned, because a group with more subjects than one block holds comes back in
  // several blocks.
  hits_[static_cast<std::size_t>(node) * static_cast<std::size_t>(groups_) + static_cast<std::size_t>(block.group)] +=
      outcome.hits;
  // Only now are the counts of all blocks complete; a node marked in this or an earlier block has
  // returned before this point.
  if (last) offer(node, depth, tables);
  if (!children) return;
  std::uint64_t child = node + 1;
  for (int w = v + 1; w < positions_; ++w) {
    descend(depth, w, child, block, last, tables);
    child += plan_.tree.sizes(positions_ - 1 - w, depthLimit_ - depth - 1);
  }
}

// Positions follow the tree's search order, not the variable numbers, so the translated numbers
// have to be sorted.
void ShareWalker::sortedVariables(int depth) {
  variables_.clear();
  for (int l = 1; l <= depth; ++l)
    variables_.push_back(plan_.tree.order.variable[static_cast<std::size_t>(factor_.position(l))]);
  std::sort(variables_.begin(), variables_.end());
}

void ShareWalker::mark(std::uint64_t node, int level, int v) {
  marked_[static_cast<std::size_t>(node)] = 1;
  // Levels 1..level are the node's parent's; its own member is v, which a
  // failed step has not entered.
  variables_.clear();
  for (int l = 1; l <= level; ++l)
    variables_.push_back(plan_.tree.order.variable[static_cast<std::size_t>(factor_.position(l))]);
  variables_.push_back(plan_.tree.order.variable[static_cast<std::size_t>(v)]);
  std::sort(variables_.begin(), variables_.end());
  // The size covers v and everything below it within the depth limit, the same span of node
  // numbers that descend()'s caller steps over.
  marks_.push_back(Marked{node, plan_.tree.sizes(positions_ - 1 - v, depthLimit_ - level - 1), variables_});
}

void ShareWalker::offer(std::uint64_t node, int depth, SearchTables& tables) {
  const int* hits = hits_.data() + static_cast<std::size_t>(node) * static_cast<std::size_t>(groups_);
  int total = 0;
  for (int g = 0; g < groups_; ++g) total += hits[g];
  // Asked first so that the translation and sort are spent only on subsets that a table might
  // take.
  if (!tables.mayEnter(total, depth)) return;
  sortedVariables(depth);
  tables.offer(total, variables_.data(), depth, hits);
}

void ShareWalker::settle(const Share& share, SearchTables& tables) {
  if (shareLeftOut_) {
    // X's subtree in the share: the earliest of it is X, or X with its
    // first child in the share.
    std::vector<int> first;
    for (int w = 0; w < plan_.tree.order.forced; ++w)
      first.push_back(plan_.tree.order.variable[static_cast<std::size_t>(w)]);
    for (int w : share.path) first.push_back(plan_.tree.order.variable[static_cast<std::size_t>(w)]);
    if (!share.includesRoot) first.push_back(plan_.tree.order.variable[static_cast<std::size_t>(share.firstChild)]);
    std::sort(first.begin(), first.end());
    // The whole share is reported at once, so marks made by earlier blocks are ignored and nothing
    // is added to the counted total.
    tables.leaveOut(share.subsets, first.data(), static_cast<int>(first.size()));
    return;
  }
  // A node marked inside a subtree marked by a later block is counted with
  // that subtree.  A subtree's root comes before the rest of it, in the
  // walk and in binary counting order.
  std::sort(marks_.begin(), marks_.end(), [](const Marked& a, const Marked& b) { return a.node < b.node; });
  std::uint64_t end = 0;
  std::uint64_t leftOut = 0;
  for (const Marked& m : marks_) {
    // `end` is the first number after the last subtree taken. If one block marks node 5 with 2
    // subsets and a later one marks node 4 with 4, node 4 sets end to 8 and node 5 is skipped,
    // giving 4 left out and not 6.
    if (m.node < end) continue;
    end = m.node + m.subsets;
    leftOut += m.subsets;
    tables.leaveOut(m.subsets, m.variables.data(), static_cast<int>(m.variables.size()));
  }
  tables.addCounted(share.subsets - leftOut);
}

// `path` may hold no more positions than the walker has room for. Steps run without `decide`, so
// `singular` reports the factor's verdict on the subset alone and no subject is refitted.
PathClassification ShareWalker::classifyPath(const std::vector<int>& path) {
  PathClassification result;
  const std::size_t others = static_cast<std::size_t>(groups_ - 1);
  const std::size_t slots = static_cast<std::size_t>(plan_.data.slots);
  result.q.assign(slots, 0.0);
  result.u.assign(slots * others, 0.0);
  result.squaredLength.assign(static_cast<std::size_t>(groups_), std::vector<double>(others, 0.0));
  numeric::AlignedDoubles q(lanes_), u(lanes_ * others);
  const int depth = static_cast<int>(path.size());
  for (const SubjectBlock& block : plan_.blocks) {
    factor_.startGroup(block.group);
    for (int level = 0; level < depth; ++level) {
      const int v = path[static_cast<std::size_t>(level)];
      const bool children = level + 1 < depth;
      if (!factor_.extend(level, v, children)) {
        result.singular = true;
        return result;
      }
      // Levels with children ignore the two buffers and use the walker's arrays, so after the loop
      // q and u hold the last level, the full subset.
      step(level, v, false, children, false, block, q.data(), u.data());
    }
    const double* length = factor_.squaredLength(depth);
    result.squaredLength[static_cast<std::size_t>(block.group)].assign(length, length + others);
    for (int i = 0; i < block.lanes; ++i) {
      const std::size_t slot = static_cast<std::size_t>(block.firstSlot + i);
      result.q[slot] = q.data()[i];
      for (std::size_t k = 0; k < others; ++k)
        result.u[k * slots + slot] = u.data()[k * lanes_ + static_cast<std::size_t>(i)];
    }
  }
  return result;
}

}  // namespace engines::hitrate_groups
