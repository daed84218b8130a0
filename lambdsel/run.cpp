#include "lambdsel/run.h"

#include <string>
#include <vector>

#include "engines/exchange/exchange_search.h"
#include "fmtio/fmtio.h"
#include "lambdsel/input.h"
#include "lambdsel/report.h"

namespace lambdsel {
namespace {

// Fixed in size and alive for the whole run.
SelectionInput input;
engines::exchange::SearchWork work(variableCapacity);

}  // namespace

void run() {
  // A run starts from nothing: lastRatio in particular is 0 when it begins.
  input = SelectionInput{};
  work = engines::exchange::SearchWork(variableCapacity);

  readSelectionInput(input);
  writeSelectionHeader(input);
  applyDefaultOrder(input);
  if (const std::string reason = checkSelectionInput(input); !reason.empty()) rejectInput(reason.c_str());
  formTotalMatrix(input);

  ReportWriter report(work);
  const engines::exchange::ExchangeProblem problem = exchangeProblem(input);
  // The working order starts as the initial order; variables without error
  // variance go to its end, left out of the search.
  int order[variableCapacity];
  for (int i = 0; i < input.variableCount; ++i) order[i] = input.initialOrder[i];
  std::vector<int> leftOut;
  const int n = input.variableCount;
  const int varying = engines::exchange::leaveOutWithoutErrorVariance(problem, order, n, leftOut);
  writeLeftOutNotice(leftOut);
  if (input.minSubsetSize > varying) rejectLeftOut(static_cast<int>(leftOut.size()));
  using engines::exchange::SearchEnd;
  SearchEnd end = engines::exchange::searchBestSubsets(problem, order, n, work, report);
  if (end == SearchEnd::normal && input.minSubsetSize == input.maxSubsetSize && input.maxSubsetSize < varying)
    end = engines::exchange::searchAlternatives(problem, order, varying, work, report);
  if (end == SearchEnd::redundant) writeRedundancyNotice();
  if (end == SearchEnd::errorNotPositiveDefinite || end == SearchEnd::totalNotPositiveDefinite) stopOnMatrix(end);
  fmtio::stopProgram();
}

}  // namespace lambdsel
