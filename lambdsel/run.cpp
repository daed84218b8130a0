#include "lambdsel/run.h"

#include <string>

#include "fmtio/fmtio.h"
#include "lambdsel/input.h"
#include "lambdsel/report.h"
#include "lambdsel/search.h"

namespace lambdsel {
namespace {

// Fixed in size and alive for the whole run.
SelectionInput input;
SearchWork work;

}  // namespace

void run() {
  // A run starts from nothing: lastRatio in particular is 0 when it begins.
  input = SelectionInput{};
  work = SearchWork{};

  readSelectionInput(input);
  writeSelectionHeader(input);
  applyDefaultOrder(input);
  if (const std::string reason = checkSelectionInput(input); !reason.empty()) rejectInput(reason.c_str());
  formTotalMatrix(input);

  ReportWriter report;
  const int n = input.variableCount;
  std::int16_t* order = input.initialOrder;
  SearchEnd end = searchBestSubsets(input, order, n, work, report);
  if (end == SearchEnd::normal && input.minSubsetSize == input.maxSubsetSize && input.maxSubsetSize != n)
    end = searchAlternatives(input, order, n, work, report);
  if (end == SearchEnd::redundant) writeRedundancyNotice();
  if (end == SearchEnd::errorNotPositiveDefinite || end == SearchEnd::totalNotPositiveDefinite) stopOnMatrix(end);
  fmtio::stopProgram();
}

}  // namespace lambdsel
