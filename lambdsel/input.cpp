#include "lambdsel/input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "classic/input_and_report.h"
#include "engines/exchange/definiteness.h"
#include "fmtio/fmtio.h"

namespace lambdsel {

using fmtio::FormatSpec;
using fmtio::IoItem;
using fmtio::RecordReader;

void readSelectionInput(SelectionInput& input) {
  static const FormatSpec parameters = FormatSpec::compile("(I2,2I3,2I2)");
  static const FormatSpec order = FormatSpec::compile("(40I2)");
  static const FormatSpec cells = FormatSpec::compile("(20A4)");

  classic::openInputAndReport(inputUnit, reportUnit, input.outputFileName);

  RecordReader::read(inputUnit, parameters,
                     {IoItem::of(input.variableCount), IoItem::of(input.errorDf), IoItem::of(input.hypothesisDf),
                      IoItem::of(input.minSubsetSize), IoItem::of(input.maxSubsetSize)});
  const int n = input.variableCount;
  // Only the n fields of the order are read; with n out of range at most the
  // 20 the order can hold (the run is rejected later anyway).
  const int orderFields = std::clamp(n, 0, variableCapacity);
  IoItem orderItem = IoItem::integers(input.initialOrder, orderFields);
  RecordReader::read(inputUnit, order, fmtio::IoList(&orderItem, orderFields > 0 ? 1 : 0));
  RecordReader::read(inputUnit, cells, {IoItem::text(input.comment, 8, variableCapacity)});
  RecordReader::read(inputUnit, cells, {IoItem::text(input.formatText, 8, variableCapacity)});
  if (n < 1 || n > variableCapacity) return;

  for (double* matrix : {input.errorSscp, input.totalSscp}) {
    for (int i = 1; i <= n; ++i) {
      double row[variableCapacity] = {};
      const FormatSpec rowFormat = FormatSpec::compile(input.formatText, sizeof input.formatText);
      RecordReader::read(inputUnit, rowFormat, {IoItem::reals(row, n)});
      for (int j = 1; j <= n; ++j) element(matrix, i, j) = row[j - 1];
    }
  }
}

void applyDefaultOrder(SelectionInput& input) {
  if (input.initialOrder[0] != 0) return;
  for (int i = 1; i <= variableCapacity; ++i) input.initialOrder[i - 1] = static_cast<std::int16_t>(i);
}

void formTotalMatrix(SelectionInput& input) {
  const int n = input.variableCount;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) element(input.totalSscp, i, j) += element(input.errorSscp, i, j);
}

int largestReportedSize(const SelectionInput& input) {
  const int n = input.variableCount;
  const int first = input.minSubsetSize;
  const int last = input.maxSubsetSize;
  // A search that starts at size n reports that size only; otherwise it goes
  // on to the maximum when that lies in first..n-1, else to n - 1.
  if (first >= n) return first;
  if (last >= first && last <= n - 1) return last;
  return n - 1;
}

std::string checkSelectionInput(const SelectionInput& input) {
  const int n = input.variableCount;
  char text[160];
  auto say = [&text](const char* format, auto... values) {
    std::snprintf(text, sizeof text, format, values...);
    return std::string(text);
  };
  if (n < 1 || n > variableCapacity) return say("THE NUMBER OF VARIABLES IS %d; IT MUST BE 1 TO 20.", n);
  const int first = input.minSubsetSize;
  if (first < 1) return say("THE MINIMUM SUBSET SIZE IS %d; IT MUST BE AT LEAST 1.", first);
  if (first > n) return say("THE MINIMUM SUBSET SIZE IS %d; IT MUST NOT EXCEED THE NUMBER OF VARIABLES, %d.", first, n);
  if (input.hypothesisDf < 1)
    return say("THE D.F. FOR HYPOTHESIS IS %d; IT MUST BE AT LEAST 1.", int{input.hypothesisDf});
  bool seen[variableCapacity + 1] = {};
  for (int i = 1; i <= n; ++i) {
    const int v = input.initialOrder[i - 1];
    if (v < 1 || v > n || seen[v])
      return say("ENTRY %d OF THE STARTING ORDER IS %d; THE ORDER MUST NAME EACH OF THE VARIABLES 1 TO %d ONCE.", i, v,
                 n);
    seen[v] = true;
  }
  const int largest = largestReportedSize(input);
  if (input.errorDf < largest)
    return say("THE D.F. FOR ERROR IS %d; A SUBSET OF %d VARIABLES NEEDS AT LEAST %d.", int{input.errorDf}, largest,
               largest);
  // The search reads a matrix at (u,v) or at (v,u) as the order dictates: a
  // matrix that differs there gives a subset no one lambda, and the
  // exchanges can go round for ever.
  for (const double* matrix : {input.errorSscp, input.totalSscp})
    for (int j = 2; j <= n; ++j)
      for (int i = 1; i < j; ++i)
        if (element(matrix, i, j) != element(matrix, j, i))
          return say("THE %s MATRIX IS NOT SYMMETRIC: ROW %d, COLUMN %d DIFFERS FROM ROW %d, COLUMN %d.",
                     matrix == input.errorSscp ? "ERROR" : "HYPOTHESIS", i, j, j, i);
  // Checked before T = E + H is formed: an element beyond the range of a
  // double would leave every ratio that uses it undefined.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (!std::isfinite(element(input.errorSscp, i, j) + element(input.totalSscp, i, j)))
        return say("ROW %d, COLUMN %d OF ERROR + HYPOTHESIS IS BEYOND THE RANGE OF 64-BIT NUMBERS.", i, j);
  // A matrix of sums of squares and cross-products has no negative
  // eigenvalue; with one, some subsets get factors of negative variances
  // and lambdas that mean nothing.  Dependences (eigenvalues of 0) are
  // normal: H has rank at most its degrees of freedom, and the search skips
  // variables that depend on others in E.
  for (const double* matrix : {input.errorSscp, input.totalSscp})
    if (!engines::exchange::isPositiveSemiDefinite(matrix, n, leadingDimension))
      return say("THE %s MATRIX HAS A NEGATIVE EIGENVALUE: IT IS NOT A MATRIX OF SUMS OF SQUARES AND PRODUCTS.",
                 matrix == input.errorSscp ? "ERROR" : "HYPOTHESIS");
  return {};
}

engines::exchange::ExchangeProblem exchangeProblem(const SelectionInput& input) {
  engines::exchange::ExchangeProblem problem;
  problem.variableCount = input.variableCount;
  problem.leadingDimension = leadingDimension;
  problem.errorSscp = input.errorSscp;
  problem.totalSscp = input.totalSscp;
  problem.errorDf = input.errorDf;
  problem.hypothesisDf = input.hypothesisDf;
  problem.minSubsetSize = input.minSubsetSize;
  problem.maxSubsetSize = input.maxSubsetSize;
  return problem;
}

}  // namespace lambdsel
