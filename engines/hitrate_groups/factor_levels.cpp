/*
 * Grows a Cholesky factor one variable per level, together with the rows of its inverse and the
 * group mean differences reduced by it. Level 0 stands for the empty subset; extend reads the
 * levels up to the given one and writes only the next, so a caller can return to a level and
 * extend it with another variable.
 */
#include "engines/hitrate_groups/factor_levels.h"

#include <cmath>

#include "engines/hitrate_groups/singularity.h"

namespace engines::hitrate_groups {

FactorLevels::FactorLevels(const SearchPlan& plan, int levels)
    : plan_(plan),
      positions_(static_cast<std::size_t>(plan.data.positions)),
      levels_(static_cast<std::size_t>(levels) + 1),
      others_(static_cast<std::size_t>(plan.data.groups - 1)),
      position_(levels_, -1),
      reciprocal_(levels_, 0.0),
      column_(levels_ * positions_, 0.0),
      diagonal_(levels_ * positions_, 0.0),
      inverse_(levels_ * levels_, 0.0),
      inverseDiagonal_(levels_ * levels_, 0.0),
      difference_(levels_ * positions_ * others_, 0.0),
      step_(levels_ * others_, 0.0),
      squaredLength_(levels_ * others_, 0.0) {
  // With nothing factored yet, what is left of each variable's diagonal is W's own.
  for (std::size_t w = 0; w < positions_; ++w) diagonal_[w] = plan.data.w(static_cast<int>(w), static_cast<int>(w));
}

// Replaces the differences of level 0 only. The factor does not depend on g, but deeper levels
// keep the former group's differences and lengths until they are extended again.
void FactorLevels::startGroup(int g) {
  const std::vector<int>& others = plan_.others[static_cast<std::size_t>(g)];
  for (std::size_t w = 0; w < positions_; ++w)
    for (std::size_t k = 0; k < others_; ++k)
      difference_[w * others_ + k] = plan_.data.difference(g, others[k], static_cast<int>(w));
}

double FactorLevels::diagonalAt(int level, int w) const {
  return diagonal_[static_cast<std::size_t>(level) * positions_ + static_cast<std::size_t>(w)];
}

bool FactorLevels::extend(int level, int v, bool children) {
  const std::size_t next = static_cast<std::size_t>(level) + 1;
  const double left = diagonalAt(level, v);
  // Written as a negation so that NaN is refused too.
  if (!(left > 0.0)) return false;
  const double r = 1.0 / std::sqrt(left);
  // Row `next` of L^-1: y_j = -(sum over i = j..level of L(v, i) Linv(i, j)) / L(v, v).
  double* y = inverse_.data() + next * levels_;
  // At level 1 this gives y_1 = -L(v, 1) r / L(1, 1).
  for (int j = 1; j <= level; ++j) {
    double s = 0.0;
    for (int i = j; i <= level; ++i)
      s = s + column(i, v)[0] * inverse_[static_cast<std::size_t>(i) * levels_ + static_cast<std::size_t>(j)];
    y[j] = -(s * r);
  }
  y[next] = r;
  // (W^-1)_jj grows by y_j^2; member j's inflation is W_jj (W^-1)_jj.
  const double* before = inverseDiagonal_.data() + static_cast<std::size_t>(level) * levels_;
  double* after = inverseDiagonal_.data() + next * levels_;
  double largest = 0.0;
  for (int j = 1; j <= level; ++j) {
    after[j] = before[j] + y[j] * y[j];
    const int at = position(j);
    const double inflation = plan_.data.w(at, at) * after[j];
    if (inflation > largest) largest = inflation;
  }
  after[next] = r * r;
  const double own = plan_.data.w(v, v) * after[next];
  if (own > largest) largest = own;
  // The reciprocal of an inflation is the share of that member's diagonal not explained by the
  // others, so the largest inflation tests the worst member, which need not be v. Row next of the
  // inverse is already overwritten here, so that level must not be used after a refusal.
  if (isSingularShare(1.0 / largest)) return false;
  position_[next] = v;
  reciprocal_[next] = r;

  const int positions = static_cast<int>(positions_);
  double* out = column_.data() + next * positions_;
  // Only variables after v are carried forward, so members must be added in increasing order.
  // Without children these slots keep old values, and level next cannot be extended further.
  if (children)
    for (int w = v + 1; w < positions; ++w) {
      double s = plan_.data.w(w, v);
      for (int i = 1; i <= level; ++i) s = s - column(i, w)[0] * column(i, v)[0];
      out[w] = s * r;
      diagonal_[next * positions_ + static_cast<std::size_t>(w)] = diagonalAt(level, w) - out[w] * out[w];
    }

  const double* difference = differenceAt(level, v);
  double* step = step_.data() + next * others_;
  const double* length = squaredLength_.data() + static_cast<std::size_t>(level) * others_;
  double* longer = squaredLength_.data() + next * others_;
  // One more step of forward substitution: with 4 left on the diagonal, r is 0.5, so a difference
  // of 6 gives a step of 3 and adds 9 to the squared length.
  for (std::size_t k = 0; k < others_; ++k) {
    step[k] = difference[k] * r;
    longer[k] = length[k] + step[k] * step[k];
  }
  if (children)
    for (int w = v + 1; w < positions; ++w) {
      // Takes v's part out of the later differences, as was done for the columns, so that the next
      // extend needs only a multiplication by its own r.
      const double* from = differenceAt(level, w);
      double* to = differenceAt(static_cast<int>(next), w);
      for (std::size_t k = 0; k < others_; ++k) to[k] = from[k] - out[w] * step[k];
    }
  return true;
}

}  // namespace engines::hitrate_groups
