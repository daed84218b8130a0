// Every record of lambdsel's report file: the header, one block per
// converged subset, the redundancy notice, and the notice of a run that
// could not search.
#pragma once

#include <cstdint>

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

// The exchanges of one size went on past the engine's limit: the sizes
// before it stand in the report, this one is not reported, and the run
// ends with status 1 after a notice in the report and on the console.
[[noreturn]] void stopOnUnsettledSize(int size);

// Hands each converged subset to writeSubsetBlock.
class ReportWriter final : public engines::exchange::SubsetReport {
 public:
  // The classic report prints its F ratio whether or not a variable is left.
  void subset(const int* workingOrder, int k, double subsetLambda, double fRatio, double df1, double df2,
              bool /*candidateLeft*/, int /*nextVariable*/) override {
    writeSubsetBlock(workingOrder, k, subsetLambda, fRatio, df1, df2);
  }
};

}  // namespace lambdsel
