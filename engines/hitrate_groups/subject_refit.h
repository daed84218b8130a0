// A subject whose removal takes nearly all of W's variance in some
// direction, classified by a refit without it.
//
// The search forms D_h from W's factor and the removal share 1 - c q.
// Where that share is small, its rounding (about k times the unit roundoff
// of q, more where W is ill-conditioned) is no longer small beside it: an
// outlier that holds most of a variable's variance leaves a share of 1e-30
// that is known not at all, and a typo that alone keeps three variables
// from being exactly dependent leaves a share of 0 that comes out as
// 1e-12.  Below refitShare, the share the two-group engine has always
// refitted below, the subject is classified from the SSCP of the other
// subjects about their own groups' means, formed from the values
// themselves in extended precision, and the subset is singular without it
// when that matrix is, by the subset's own criterion (singularity.h).
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engines/hitrate_groups/grouped_values.h"

namespace engines::hitrate_groups {

inline constexpr double refitShare = 1.0 / 64;

// The values the refits are formed from, in the search's positions.
struct RefitData {
  int subjects = 0;
  int positions = 0;
  int groups = 0;
  std::vector<double> value;  // subject i at position w: w * subjects + i
  std::vector<int> group;
  std::vector<int> groupSize;
  std::vector<double> logPrior;
  double k = 0.0;  // N - 1 - G, the pooled covariance's divisor
};

RefitData refitDataOf(const GroupedValues& data, const std::vector<int>& variable);

struct RefitClassification {
  bool singular = false;  // the subset without the subject is singular
  int assigned = -1;
  std::vector<double> distance;  // per group, D_h
  std::vector<double> score;     // per group, ln(prior_h) - D_h / 2
};

// Each subject's SSCP and group means without it, formed the first time
// it is asked for and kept: one per thread.
class SubjectRefits {
 public:
  explicit SubjectRefits(const RefitData& data) : data_(data) {}

  // Subject i (from 0) for the subset of these positions.
  RefitClassification classify(int subject, const int* positions, int size);

 private:
  struct Without {
    std::vector<long double> sscp;   // positions by positions
    std::vector<long double> means;  // per group, per position
  };
  const Without& without(int subject);
  const RefitData& data_;
  std::unordered_map<int, Without> cache_;
};

}  // namespace engines::hitrate_groups
