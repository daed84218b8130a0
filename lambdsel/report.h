// Every record of lambdsel's report file: the header, one block per
// converged subset, the redundancy notice, and the notice of a run that
// could not search.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/exchange/exchange_search.h"
#include "lambdsel/input.h"

namespace lambdsel {

// Banner, parameter block, and the echo of the data FORMAT and the comment.
void writeSelectionHeader(const SelectionInput& input);

// One block: separator, size, members in their order in `workingOrder`,
// lambda, the maximum adjusted F ratio with its degrees of freedom and the
// probability of a greater one, separator.
void writeSubsetBlock(const int* workingOrder, int k, double subsetLambda, double fRatio, double df1, double df2);

void writeRedundancyNotice();

// Input the search cannot handle: the reason on the console and in the
// report, then the run ends with exit status 1.
[[noreturn]] void rejectInput(const char* reason);

// The search met a factor of a matrix that is not positive definite: the
// blocks written so far stand, the reason goes to the console and the
// report, and the run ends with exit status 1.
[[noreturn]] void stopOnMatrix(engines::exchange::SearchEnd end);

// One record for each variable left out of the search for having no error
// variance (nothing for none), before the first block.
void writeLeftOutNotice(const std::vector<int>& leftOut);

// So many variables have no error variance that the fixed part of the
// smallest size asked for cannot be formed of the others: the reason on the
// console and in the report, exit status 1.
[[noreturn]] void rejectLeftOut(int count);

// After the block of a size whose exchanges came back to a subset met
// before: that the subset of the lowest lambda met was reported.
void writeCycleNotice(int size);

// Hands each converged subset to writeSubsetBlock, and says when its size
// settled by coming back to a subset.
class ReportWriter final : public engines::exchange::SubsetReport {
 public:
  explicit ReportWriter(const engines::exchange::SearchWork& work) : work_(work) {}
  // The classic report prints its F ratio whether or not a variable is left.
  void subset(const int* workingOrder, int k, double subsetLambda, double fRatio, double df1, double df2,
              bool /*candidateLeft*/, int /*nextVariable*/) override {
    writeSubsetBlock(workingOrder, k, subsetLambda, fRatio, df1, df2);
    if (work_.settledByCycle) writeCycleNotice(k);
  }

 private:
  const engines::exchange::SearchWork& work_;
};

}  // namespace lambdsel
