// The validated hit rate of each size from the held-out classifications of
// every fold and repeat, its standard error, and the sizes it points to.
//
// The rate pools them: the hits over all the held-out classifications, as
// a percent.  Its standard error is the fold-to-fold one: in each repeat,
// the standard deviation of its K folds' rates (each fold's hits over its
// records) over sqrt(K); with repeats, the root mean square of the
// repeats' errors.  It measures how much the rate moves from one set of
// records to another, and unlike the spread of the repeats' rates it does
// not shrink as repeats are added.
#pragma once

#include <cstddef>
#include <vector>

namespace engines::validation {

// What one fold of one repeat gave one size.
struct FoldOutcome {
  int repeat = 0;
  int fold = 0;
  int size = 0;
  std::vector<int> variables;  // the subset chosen on the training records; empty: none
  bool classified = false;     // its rule was fitted and classified the held-out records
  std::size_t heldOut = 0;     // the fold's records
  std::size_t hits = 0;        // of them, assigned to their own group
};

struct SizeRate {
  int size = 0;
  std::size_t classified = 0;  // held-out classifications made, over folds and repeats
  std::size_t hits = 0;
  int missing = 0;             // folds where no subset was chosen or its rule could not be fitted
  bool defined = false;        // every fold classified its records: the figures below hold
  double percent = 0.0;        // 100 hits / classified
  double standardError = 0.0;  // in percentage points
};

// The rates of sizes `smallest` to `largest` from the outcomes of `folds`
// folds in each of `repeats` repeats.
std::vector<SizeRate> validatedRates(const std::vector<FoldOutcome>& outcomes, int smallest, int largest, int folds,
                                     int repeats);

// The size of the highest defined rate (the smaller of equal ones), and the
// smallest size whose rate is within one standard error of it; 0 when no
// rate is defined.
int bestSize(const std::vector<SizeRate>& rates);
int oneErrorSize(const std::vector<SizeRate>& rates);

}  // namespace engines::validation
