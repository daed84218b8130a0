// The best subsets of each size by Wilks' lambda without visiting them all:
// branch and bound in the manner of leaps and bounds (a 1974 article on
// regressions by leaps and bounds, extended to multivariate criteria such
// as Wilks' lambda by a 2001 article on efficient variable screening).
// Lambda never rises when a variable is added, so no subset of a set A has
// a smaller lambda than A; a subtree of sets all within A is passed over,
// for a size, once lambda(A) is above the worst ratio listed for that size.
//
// The lists are those of rankAllSubsets<double> for the same options: the
// same subsets, in the same order, with the same ratios to the bit (every
// ratio listed is computed as the enumeration computes it, and only those
// numbers decide what is listed), on any number of threads.
#pragma once

#include <cstdint>

#include "engines/allsubsets/all_subsets.h"
#include "engines/sscp/sscp.h"

namespace engines::bound {

// What one thread's search did; the threads' counts are added up.
struct SearchCounts {
  std::uint64_t nodes = 0;      // sets whose free variables were ordered and bounded
  std::uint64_t visited = 0;    // subsets whose U was estimated (the rest were passed over unseen)
  std::uint64_t evaluated = 0;  // subsets whose U was computed exactly, as the enumeration computes it
  std::uint64_t singular = 0;   // of those, the ones the enumeration finds singular
  std::uint64_t cut = 0;        // of those, the ones clearly singular, whose supersets were passed over
  void add(const SearchCounts& other);
};

// What the search did.  With more than one thread the counts depend on
// when the threads lowered each other's thresholds; the lists do not.
struct BoundStatistics : SearchCounts {
  std::uint64_t tasks = 0;  // subtrees handed to the threads, at the start and by one another
};

// The best subsets of each size, as rankAllSubsets<double> lists them.  The
// counts of the Ranking mean what the search did, not what the enumeration
// would count:
//   visited       subsets whose U was estimated (BoundStatistics::visited);
//   withoutRatio  subsets evaluated exactly and found singular;
//   dependentSets the forced variables, when they alone are singular, or
//                 else each set of the forced variables and one other that
//                 is clearly singular (a constant, a copy of a forced
//                 variable): such a variable is left out of the search.
// Progress counts the subtrees handed to the threads, done and known so far
// (busy threads hand out more while others wait).  Up to largestRanking
// variables.
allsubsets::Ranking<double> rankByBound(const sscp::SscpMatrices& matrices, const allsubsets::RankingOptions& options,
                                        const allsubsets::Progress& progress = {},
                                        BoundStatistics* statistics = nullptr);

}  // namespace engines::bound
