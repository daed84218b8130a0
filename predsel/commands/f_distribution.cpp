/*
 * Answers the ends of the range itself and leaves the rest to Boost's F distribution.
 */
#include "predsel/commands/f_distribution.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <cmath>

namespace predsel {

double fTailProbability(double f, double df1, double df2) {
  // Written as a negation, so that a NaN f gives 1 too.
  if (!(f > 0.0)) return 1.0;
  if (std::isinf(f)) return 0.0;
  const boost::math::fisher_f_distribution<double> distribution(df1, df2);
  // The complement keeps tiny tails that 1 - cdf would round to 0.
  return boost::math::cdf(boost::math::complement(distribution, f));
}

}  // namespace predsel
