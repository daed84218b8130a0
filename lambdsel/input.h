// The input file of lambdsel: the report file name, the run parameters, the
// starting order, a comment, the FORMAT of the matrix rows and the two SSCP
// matrices; and the checks that keep a run inside what the search can handle.
#pragma once

#include <cstdint>
#include <string>

#include "engines/exchange/exchange_search.h"

namespace lambdsel {

inline constexpr int variableCapacity = 20;
inline constexpr int leadingDimension = 20;  // of every matrix of the program

// A column-major matrix with leading dimension 20, elements numbered from 1.
inline double& element(double* m, int row, int column) { return m[(row - 1) + (column - 1) * leadingDimension]; }
inline double element(const double* m, int row, int column) { return m[(row - 1) + (column - 1) * leadingDimension]; }

// Everything the input file holds.  Lives for the whole run; only
// `initialOrder` changes afterwards (it becomes the search's working order).
struct SelectionInput {
  char outputFileName[24];  // blank padded
  std::int16_t variableCount = 0;
  std::int16_t errorDf = 0;
  std::int16_t hypothesisDf = 0;
  std::int16_t minSubsetSize = 0;
  std::int16_t maxSubsetSize = 0;
  std::int16_t initialOrder[variableCapacity] = {};
  // 20 cells of 8 bytes: the 4 characters of each group of columns followed
  // by 4 blanks, so that the 160 bytes of `formatText` are the text compiled
  // as the FORMAT of the matrix rows.
  char comment[variableCapacity * 8];
  char formatText[variableCapacity * 8];
  double errorSscp[leadingDimension * variableCapacity] = {};
  double totalSscp[leadingDimension * variableCapacity] = {};  // H as read, then E + H
};

// The console prompt and answer, the input file (OLD, unit inputUnit), the
// report file (NEW, unit reportUnit, left open) and every record up to the
// last row of H.  A failure of any of these ends the run through the
// library.  When the number of variables is outside 1..20 the matrices are
// not read (they could not be held); checkSelectionInput then rejects the run.
inline constexpr int inputUnit = 5;
inline constexpr int reportUnit = 6;
void readSelectionInput(SelectionInput& input);

// When the first entry of the order is 0, the order becomes 1..n.
void applyDefaultOrder(SelectionInput& input);

// T = E + H over the leading n by n block.
void formTotalMatrix(SelectionInput& input);

// The reason the search cannot be run on this input, or an empty text when
// it can:
// n outside 1..20, a minimum subset size below 1 or above n, hypothesis
// degrees of freedom below 1, an order that is not a permutation of 1..n, or
// error degrees of freedom below the largest size the search could report,
// E or H not symmetric, or an element of E + H beyond the range of a double.
// Called before T is formed, while totalSscp still holds H.
std::string checkSelectionInput(const SelectionInput& input);

// The search's view of the input: E and T with the program's leading
// dimension, the degrees of freedom and the sizes.
engines::exchange::ExchangeProblem exchangeProblem(const SelectionInput& input);

// The largest subset size the search can report for these parameters.
int largestReportedSize(const SelectionInput& input);

}  // namespace lambdsel
