// The leave-one-out linear discriminant rule, as the moment method of
// linear discriminant analysis computes it without each subject in turn.
//
// Let W be the pooled within-group SSCP of the subset, N subjects in G
// groups, subject i of group g with deviation d from its group's mean m_g,
// c = n_g / (n_g - 1).  Without the subject the SSCP is W - c d d', the
// pooled covariance divides it by K = N - 1 - G, and g's mean is
// m_g - d / (n_g - 1).  With W = L L' (Cholesky), z = L^-1 d, q = z.z,
// w_h = L^-1 m_h, e = w_g - w_h, u = z.e and E = e.e, the squared
// Mahalanobis distance of x_i to group h's mean without the subject, under
// the covariance without it, is
//   D_h = K [ (q + 2u + E) + c (q + u)^2 / (1 - c q) ]   for h != g,
//   D_g = K c^2 q / (1 - c q),
// by the Sherman-Morrison formula.  Subject i goes to the group with the
// largest score ln(prior_h) - D_h / 2; a tie goes to the later group in the
// order of the groups (for two groups: a discriminant score exactly at the
// cut counts for the second group).
//
// The functions below are the one place where the scores are formed, for a
// double or a vector of doubles lane by lane: the search and the
// classification of each subject of one subset go through the same
// operations in the same order, so they agree to the bit.
#pragma once

namespace engines::hitrate_groups {

// tau = c / (1 - c q), shared by the scores of one subject.
template <class Real>
[[gnu::always_inline]] inline Real removalFactor(Real share, double c) {
  return c / share;
}

// (1 - c q): the share of W's variance along W^-1 d left without the subject.
template <class Real>
[[gnu::always_inline]] inline Real removalShare(Real q, double c) {
  return 1.0 - c * q;
}

// D_g / K and D_h / K.
template <class Real>
[[gnu::always_inline]] inline Real ownDistance(Real q, Real tau, double c) {
  return (c * q) * tau;
}
template <class Real>
[[gnu::always_inline]] inline Real otherDistance(Real q, Real u, Real tau, double squaredLength) {
  const Real t = q + u;
  return ((q + 2.0 * u) + squaredLength) + tau * (t * t);
}

// ln(prior) - D / 2, from D / K and halfK = K / 2.
template <class Real>
[[gnu::always_inline]] inline Real scoreOf(Real distanceOverK, double logPrior, double halfK) {
  return logPrior - halfK * distanceOverK;
}

}  // namespace engines::hitrate_groups
