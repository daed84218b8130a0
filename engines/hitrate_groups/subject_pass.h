// One step down the subset tree for one block of subjects of one group:
// the subset's new variable is appended to each subject's forward-solved
// deviation z, its squared length q and its products u with the
// differences of the group means are brought up to date (O(1) each), the
// subjects are classified, and the residuals of the variables that may
// still be added are updated for the subset's children.
//
// The residual of variable w at a node is d_w minus the terms of the
// forward substitution for the node's members, subtracted one at a time
// in the order of the members: the next component of z is the residual of
// the variable added, times the reciprocal of its diagonal element in the
// factor.  A subset with c children costs c + G - 1 multiply-adds a
// subject besides the classification, so that a whole search costs
// O(N (1 + G)) a subset, whatever the subsets' sizes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engines::hitrate_groups {

struct SubjectPass {
  int lanes = 0;                     // the block's slots: a multiple of laneBlock
  const double* residual = nullptr;  // the new variable's residual at the parent
  double reciprocal = 0.0;           // 1 / the factor's new diagonal element
  const double* parentQ = nullptr;
  double* childQ = nullptr;  // null: not kept (no children)
  // The products with the other groups' mean differences, `others`
  // columns of `lanes`, uStride apart.
  const double* parentU = nullptr;
  double* childU = nullptr;  // null: not kept
  std::size_t uStride = 0;
  int others = 0;                         // G - 1: every group but the block's own, in order
  int earlier = 0;                        // how many of them come before it
  const double* step = nullptr;           // per other: the new component of e
  const double* squaredLength = nullptr;  // per other: E after the step
  const double* otherLogPrior = nullptr;  // per other
  double ownLogPrior = 0.0;
  double c = 0.0;      // n_g / (n_g - 1)
  double halfK = 0.0;  // (N - 1 - G) / 2
  bool classify = false;
  const std::int64_t* counted = nullptr;  // per lane: -1 for a subject, 0 for padding
  // The residuals of the `live` variables that follow the new one: read at
  // the parent, written for the child, with the factor's new column at
  // each of them.
  int live = 0;
  const double* parentColumns = nullptr;
  std::size_t parentStride = 0;
  double* childColumns = nullptr;
  std::size_t childStride = 0;
  const double* coefficient = nullptr;
  double* z = nullptr;  // work space of `lanes`
  // Per lane: -1 where the subject's removal share is below refitShare
  // (subject_refit.h), 0 elsewhere.
  std::int64_t* refit = nullptr;
};

struct PassOutcome {
  int hits = 0;            // subjects of the block classified into their own group, refits aside
  bool undefined = false;  // some subject's removal leaves the SSCP singular
  bool refit = false;      // some subject's removal share is below refitShare: not counted here
};

// vectorLanes: 0 for the widest vectors the processor offers, or 2, 4 or 8
// doubles (a width it lacks falls back to the widest below).  Every width
// gives the same bits.
PassOutcome runSubjectPass(const SubjectPass& pass, int vectorLanes);

// The widest vector of doubles the processor offers, within 2, 4 and 8.
int widestLanes();

}  // namespace engines::hitrate_groups
