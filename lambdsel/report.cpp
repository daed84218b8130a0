/*
 * Turns the results of a run into report records through Fortran-style format strings and writes
 * them to reportUnit. run calls in order: the header first, then the notices of left-out
 * variables, then one block per converged subset by way of ReportWriter, then a closing notice if
 * one is due. The three functions that end the run share endWithMessage, which also writes to the
 * console and does not return. Each format is a function-local static, compiled on the first call
 * and reused by later ones.
 */
#include "lambdsel/report.h"

#include <cstdio>
#include <cstring>

#include "engines/exchange/f_probability.h"
#include "fmtio/fmtio.h"

namespace lambdsel {

using fmtio::FormatSpec;
using fmtio::IoItem;
using fmtio::RecordWriter;

void writeSelectionHeader(const SelectionInput& input) {
  static const FormatSpec banner = FormatSpec::compile(
      "(' Modified from the mainframe program described in:',/,/,"
      "' A 1978 article on computing a best subset in multivariate analysis:',/,"
      "'     forward selection with one-for-one exchanges that minimise Wilks'' lambda.',/,/)");
  static const FormatSpec parameters = FormatSpec::compile(
      "(/,T22,'----- VARIABLE SELECTION -----',/,/,T24,'NO. OF VARIABLES = ',I2,/,' ',T24,"
      "'D.F. FOR ERROR = ',I3,/,T24,'D.F. FOR HYPOTHESIS = ',I3,/,' ',T24,'MINIMUM SUBSET SIZE = ',I2,/,"
      "' ',T24,'MAXIMUM SUBSET SIZE = ',I2)");
  static const FormatSpec echo = FormatSpec::compile("(' ',T5,'VARIABLE FORMAT: ',20A4,/,/,T5,'COMMENT: ',20A4)");

  RecordWriter::write(reportUnit, banner);
  // The five values fill I2, I3, I3, I2 and I2 in turn, so a new order here needs the same change
  // in the format.
  RecordWriter::write(reportUnit, parameters,
                      {IoItem::of(input.variableCount), IoItem::of(input.errorDf), IoItem::of(input.hypothesisDf),
                       IoItem::of(input.minSubsetSize), IoItem::of(input.maxSubsetSize)});
  RecordWriter::write(
      reportUnit, echo,
      {IoItem::text(input.formatText, 8, variableCapacity), IoItem::text(input.comment, 8, variableCapacity)});
}

void writeSubsetBlock(const int* workingOrder, int k, double subsetLambda, double fRatio, double df1, double df2) {
  static const FormatSpec separator = FormatSpec::compile("(',',75('.'))");
  static const FormatSpec size = FormatSpec::compile("(/,'*** SUBSET OF SIZE ',I2,' ***')");
  static const FormatSpec members = FormatSpec::compile("(/,16(A2,I2,')',3X))");
  static const FormatSpec lambda = FormatSpec::compile("(/,'WILKS'' LAMBDA = ',F7.5)");
  static const FormatSpec fLines = FormatSpec::compile(
      "(/,'MAXIMUM ADJUSTED F-RATIO = ',F9.3,' WITH ',I4,' AND ',I4,' D.F. ',/,' ',"
      "'PROBABILITY OF A GREATER F-RATIO = ',F6.3,/,/)");
  static const char label[4] = {'X', '(', ' ', ' '};

  RecordWriter::write(reportUnit, separator);
  const std::int16_t size16 = static_cast<std::int16_t>(k);
  RecordWriter::write(reportUnit, size, {IoItem::of(size16)});
  // Members go out ten to a record: with k = 13 the first pass covers positions 1 to 10 and the
  // second 11 to 13. Positions count from 1, so workingOrder is read at i - 1. The format has room
  // for 16 members, so a full pass of ten fits in a single record.
  for (int j = 1; j <= k; j += 10) {
    IoItem items[20];
    std::int16_t numbers[10];
    int count = 0;
    for (int i = j; i <= k && i <= j + 9; ++i) {
      numbers[i - j] = static_cast<std::int16_t>(workingOrder[i - 1]);
      items[count++] = IoItem::text(label, 4);
      items[count++] = IoItem::of(numbers[i - j]);
    }
    RecordWriter::write(reportUnit, members, fmtio::IoList(items, count));
  }
  RecordWriter::write(reportUnit, lambda, {IoItem::of(subsetLambda)});
  // Plain truncation would turn 11.9999 into 11; adding about 0.01 first gives 12.0099, which is
  // cut to 12. This serves the printed values alone: the tail probability below uses df1 and df2
  // as given.
  const double onePercent = static_cast<double>(0.01f);
  const auto j1 = static_cast<std::int16_t>(df1 + onePercent);
  const auto j2 = static_cast<std::int16_t>(df2 + onePercent);
  const double p = engines::exchange::fRatioTailProbability(fRatio, df1, df2);
  RecordWriter::write(reportUnit, fLines, {IoItem::of(fRatio), IoItem::of(j1), IoItem::of(j2), IoItem::of(p)});
  RecordWriter::write(reportUnit, separator);
}

// Returns to run, which then stops normally: redundancy is a result, not an error.
void writeRedundancyNotice() {
  static const FormatSpec notice = FormatSpec::compile("(/,'**** THE REMAINING VARIABLES ARE REDUNDANT.')");
  RecordWriter::write(reportUnit, notice);
}

namespace {

// Writes the report record first, with its lead, then the reason alone on the console, and ends
// the program, so no statement after a call is reached.
[[noreturn]] void endWithMessage(const char* reportLead, const char* reason) {
  static const FormatSpec console = FormatSpec::compile("(' ***ERROR:  ',A)");
  static const FormatSpec report = FormatSpec::compile("(/,A,A)");
  const int length = static_cast<int>(std::strlen(reason));
  RecordWriter::write(
      reportUnit, report,
      {IoItem::text(reportLead, static_cast<int>(std::strlen(reportLead))), IoItem::text(reason, length)});
  RecordWriter::write(fmtio::starUnit, console, {IoItem::text(reason, length)});
  fmtio::endProgram(1);
}

}  // namespace

void rejectInput(const char* reason) { endWithMessage("**** NO SEARCH WAS RUN: ", reason); }

// Any end other than errorNotPositiveDefinite gets the message on the total matrix, so the caller
// must pass one of the two matrix failures; run tests for both before it calls.
void stopOnMatrix(engines::exchange::SearchEnd end) {
  endWithMessage("**** SEARCH STOPPED: ", end == engines::exchange::SearchEnd::errorNotPositiveDefinite
                                              ? "THE ERROR MATRIX IS NOT POSITIVE DEFINITE."
                                              : "THE TOTAL MATRIX (ERROR + HYPOTHESIS) IS NOT POSITIVE DEFINITE.");
}

void writeLeftOutNotice(const std::vector<int>& leftOut) {
  static const FormatSpec notice = FormatSpec::compile(
      "(/,'**** X(',I2,') HAS NO VARIATION WITHIN GROUPS (ITS ERROR VARIANCE IS 0):',/,"
      "'     IT IS LEFT OUT OF THE SEARCH.')");
  for (const int v : leftOut) RecordWriter::write(reportUnit, notice, {IoItem::of(static_cast<std::int16_t>(v))});
}

void rejectLeftOut(int count) {
  // The text stays under 100 characters even with the longest int, so it fits the buffer uncut.
  char reason[120];
  std::snprintf(reason, sizeof reason,
                "%d OF THE VARIABLES HAVE NO ERROR VARIANCE; TOO FEW ARE LEFT FOR THE MINIMUM SUBSET SIZE.", count);
  endWithMessage("**** NO SEARCH WAS RUN: ", reason);
}

void writeCycleNotice(int size) {
  static const FormatSpec notice = FormatSpec::compile(
      "(/,'**** THE EXCHANGES FOR SIZE ',I2,' CAME BACK TO A SUBSET MET BEFORE;',/,"
      "'     THE SUBSET OF THE LOWEST LAMBDA MET IS REPORTED.')");
  RecordWriter::write(reportUnit, notice, {IoItem::of(static_cast<std::int16_t>(size))});
}

}  // namespace lambdsel
