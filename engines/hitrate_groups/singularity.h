// When a subset, or a subset without one of its subjects, is singular to
// working precision.
//
// Both questions are asked of a share: the part of a variance that is left
// in some direction, relative to the whole.  For a subset S it is, for each
// member j, j's residual variance given the other members relative to its
// own variance, 1 / VIF_j, the reciprocal of the j-th diagonal element of
// the inverse of S's unit-diagonal SSCP matrix; the smallest of them is the
// subset's share.  It does not depend on the order the members were added
// in, nor on the units; it lies between lambda_min and k lambda_min of the
// unit-diagonal matrix; and it never grows when a member is added, so a
// subset found singular makes every superset singular too and its whole
// subtree can be left out.  For a subject removed from its group it is
// 1 - c q (c = n_g / (n_g - 1), q the subject's squared distance from its
// group's mean in the metric of W^-1): the part of W's variance along
// W^-1 d that is left once the subject's deviation d is taken out, which is
// also det(W without the subject) / det(W); it only shrinks as members are
// added.
//
// The factor's rounding errors are about k times the unit roundoff
// relative to the unit diagonal, so a share of 1e-13 is still known to a
// few per cent for twenty members, and below it soon not at all; at or
// below it the subset (or the subject's removal) counts as singular.  It
// is also the bound the two-group engine puts on the eigenvalues of its
// near-unit-diagonal covariance.
#pragma once

namespace engines::hitrate_groups {

inline constexpr double singularShare = 1.0e-13;

// True when `share` is at or below singularShare, or not a number; for a
// double or, lane by lane, a vector of doubles.
template <class Real>
[[gnu::always_inline]] inline auto isSingularShare(Real share) {
  return !(share > singularShare);
}

}  // namespace engines::hitrate_groups
