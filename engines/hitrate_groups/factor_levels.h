// The Cholesky factor of W along one path of the subset tree, a level per
// member, and what the subjects' pass at each level needs from it.
//
// Level l holds the factor's column l: its diagonal element for the l-th
// member and its entries at every later position (a candidate's row of the
// factor is then complete when the candidate is added, and the factor of a
// subset's leading members is the leading block of its factor, so a child
// reuses its parent's levels and adds one).  Each entry is W's element
// less the products with the earlier columns, subtracted one at a time in
// the order of the members, which is the forward substitution done a term
// at a time.  Beside the factor, for the singularity test: row l of the
// factor's inverse and the diagonal of W^-1 of the subset, which gives each
// member's variance inflation; and for one group g at a time, the
// components of L^-1 (m_g - m_h) and their squared lengths.
#pragma once

#include <vector>

#include "engines/hitrate_groups/search_plan.h"

namespace engines::hitrate_groups {

class FactorLevels {
 public:
  // Room for `levels` members.
  FactorLevels(const SearchPlan& plan, int levels);

  // Level 0's mean differences for the block's group g.
  void startGroup(int g);

  // Level `level` + 1: the member at position v added to the subset of
  // levels 1..level.  False when the subset is singular (isSingularShare of
  // its smallest 1 / VIF); the levels then stay as they were below it.
  // With `children`, the factor's column is formed at every position after
  // v, for the subsets that extend this one.
  bool extend(int level, int v, bool children);

  int position(int level) const { return position_[static_cast<std::size_t>(level)]; }
  double reciprocal(int level) const { return reciprocal_[static_cast<std::size_t>(level)]; }
  // The factor's column `level` from position `from` on.
  const double* column(int level, int from) const {
    return column_.data() + static_cast<std::size_t>(level) * positions_ + static_cast<std::size_t>(from);
  }
  // Per other group of the current group: the new component of L^-1 (m_g -
  // m_h) at `level`, and its squared length up to `level`.
  const double* step(int level) const { return step_.data() + static_cast<std::size_t>(level) * others_; }
  const double* squaredLength(int level) const {
    return squaredLength_.data() + static_cast<std::size_t>(level) * others_;
  }

 private:
  double diagonalAt(int level, int w) const;
  double* differenceAt(int level, int w) {
    return difference_.data() + (static_cast<std::size_t>(level) * positions_ + w) * others_;
  }

  const SearchPlan& plan_;
  std::size_t positions_;
  std::size_t levels_;  // members + 1
  std::size_t others_;  // G - 1
  std::vector<int> position_;
  std::vector<double> reciprocal_;
  std::vector<double> column_;           // (level, w)
  std::vector<double> diagonal_;         // (level, w): what is left of W_ww after the levels' columns
  std::vector<double> inverse_;          // (level, j): row `level` of L^-1, j = 1..level
  std::vector<double> inverseDiagonal_;  // (level, j): (W^-1)_jj of the subset of levels 1..level
  std::vector<double> difference_;       // (level, w, k): residual of (m_g - m_h) at position w
  std::vector<double> step_;             // (level, k)
  std::vector<double> squaredLength_;    // (level, k)
};

}  // namespace engines::hitrate_groups
