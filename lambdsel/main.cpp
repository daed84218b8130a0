// lambdsel: best subsets of up to 20 variables by Wilks' lambda, from the
// error and hypothesis SSCP matrices of an input file.
#include <string>

#include "fmtio/fmtio.h"
#include "lambdsel/input.h"
#include "lambdsel/report.h"
#include "lambdsel/search.h"

int main(int argc, char** argv) {
  using namespace lambdsel;
  fmtio::startProgram(argc, argv);

  static SelectionInput input;
  readSelectionInput(input);
  writeSelectionHeader(input);
  applyDefaultOrder(input);
  if (const std::string reason = checkSelectionInput(input); !reason.empty()) rejectInput(reason.c_str());
  formTotalMatrix(input);

  static SearchWork work;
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
