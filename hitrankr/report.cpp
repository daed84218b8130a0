/*
 * Turns a run's results into fixed-column records for unit 6, the console, and unit 7, the listing
 * file. writeRunHeader opens unit 7, so it must run before the functions that write to both units;
 * finishRun closes it and ends the program. Format texts are static locals, compiled on first use
 * and then reused. ProgressLine keeps its own count of records between calls.
 */
#include "hitrankr/report.h"

#include <cmath>

#include "fmtio/fmtio.h"
#include "hitrankr/clock.h"

namespace hitrankr {
namespace {

using fmtio::FormatSpec;
using fmtio::IoItem;

// The console's unit: the progress line goes there alone.
constexpr fmtio::UnitNumber console = 6;

// The literals line up with writeRow's layout: #1 ends in column 9, #2 in 14 and Total in 21, just
// where 1X,I8,I5,I7 end, so change both together.
void writeHeadings(const fmtio::DualWriter& both) {
  static const FormatSpec first = FormatSpec::compile("(/,'           HITS      VARIABLES')");
  static const FormatSpec second = FormatSpec::compile("(/,'       #1   #2  Total')");
  both.write(first);
  both.write(second);
}

// A record's variables as the 16-bit integers of a table row.
int variablesOf(const SubsetRecord& row, std::int16_t* variables) {
  for (int c = 0; c < row.size; ++c) variables[c] = static_cast<std::int16_t>(row.variable[c]);
  return row.size;
}

void writeRow(const fmtio::DualWriter& both, const SubsetRecord& row) {
  static const FormatSpec layout = FormatSpec::compile("(1X,I8,I5,I7,14I3)");
  std::int16_t variables[maximumPredictors];
  const int size = variablesOf(row, variables);
  const auto one = static_cast<std::int16_t>(row.hits[0]);
  const auto two = static_cast<std::int16_t>(row.hits[1]);
  const auto total = static_cast<std::int16_t>(row.total);
  both.write(layout, {IoItem::of(one), IoItem::of(two), IoItem::of(total), IoItem::integers(variables, size)});
}

}  // namespace

void writeRunHeader(RunSettings& s) {
  // The listing's name is the program's own: never written through a link.
  fmtio::openUnit(7, "HITRANKR.LIS", "UNKNOWN", "NULL", {.ownName = true});
  const fmtio::DualWriter both(6, 7);

  static const FormatSpec header = FormatSpec::compile(
      "(17X,'***TWO GROUP PREDICTOR VARIABLE SELECTION***'/"
      "21X,'***BY THE PREDSEL MAINTAINERS***'/"
      "23X,'***THE PREDSEL PROJECT***'//"
      "13X,'***SEND QUESTIONS AND COMMENTS TO THE PREDSEL MAINTAINERS***'///"
      "' FILE NAME = ',A80/"
      "' FORMAT = ',20A4/"
      "' PREDICTORS = ',I5/"
      "' GROUP ONE INDEX = ',I5/"
      "' GROUP TWO INDEX = ',I5/"
      "' MISSING DATA CODE = ',F5.0/"
      "' NUMBER OF BEST SUBSETS = ',I5/"
      "' NUMBER OF BEST SUBSETS OF EACH SIZE = ',I5)");
  // A4 prints the first four characters of each 8-byte format cell, which drops the padding
  // blanks; A80 puts 16 blanks before the 64-byte file name.
  both.write(header, {IoItem::text(s.dataFileName, sizeof s.dataFileName),
                      IoItem::text(&s.dataFormat[0][0], sizeof s.dataFormat[0], 20), IoItem::of(s.predictorCount),
                      IoItem::of(s.groupOneCode), IoItem::of(s.groupTwoCode), IoItem::of(s.missingCode),
                      IoItem::of(s.bestTotal), IoItem::of(s.bestPerSize)});

  if (s.forcedCount > 0) {
    static const FormatSpec forced = FormatSpec::compile("(' FORCED VARIABLES =',13I3)");
    both.write(forced, {IoItem::integers(s.forcedVariables, s.forcedCount)});
  }

  static const FormatSpec priors = FormatSpec::compile("(/,' PRIORS = ',2F10.4)");
  both.write(priors, {IoItem::reals(s.priors, 2)});

  // The reading stays in the caller's settings. I2 pads with blanks, not zeros, so minute 5 and
  // second 7 print as " 5: 7".
  s.beginTime = readClock();
  static const FormatSpec begin = FormatSpec::compile("(/,' BEGIN TIME = ',3(I2,':'),I2)");
  both.write(begin, {IoItem::of(s.beginTime.hour), IoItem::of(s.beginTime.minute), IoItem::of(s.beginTime.second),
                     IoItem::of(s.beginTime.hundredths)});
}

// readSubjects calls this before it tests the group sizes, so the count appears even when an empty
// group then stops the run.
void writeSubjectsRead(std::int32_t count) {
  static const FormatSpec subjectsRead = FormatSpec::compile("(/,' SUBJECTS READ = ',I6)");
  fmtio::DualWriter(6, 7).write(subjectsRead, {IoItem::of(count)});
}

// Builds one list of index and value pairs and leaves the record breaks to the format, which
// starts again after four pairs: 14 values give records of 4, 4, 4 and 2. The local arrays limit n
// to variableSlots.
void writeIndexedValues(const double* values, int n) {
  static const FormatSpec pairs = FormatSpec::compile("(4(I6,') ',F10.4))");
  std::int16_t index[variableSlots];
  IoItem items[2 * variableSlots];
  for (int k = 0; k < n; ++k) {
    index[k] = static_cast<std::int16_t>(k + 1);
    items[2 * k] = IoItem::of(index[k]);
    items[2 * k + 1] = IoItem::of(values[k]);
  }
  fmtio::DualWriter(6, 7).write(pairs, fmtio::IoList(items, 2 * static_cast<std::size_t>(n)));
}

// Repeats all the rows for each block of columns: 10 columns give blocks starting at 1 and 8, with
// widths 7 and 3.
void writeMatrixBlocks(const double* matrix, int ld, int rowCount, int columnCount) {
  static const FormatSpec columnNumbers = FormatSpec::compile("(' ',5X,7I10)");
  static const FormatSpec row = FormatSpec::compile("(' ',I5,7F10.4)");
  const fmtio::DualWriter both(6, 7);
  for (int first = 1; first <= columnCount; first += 7) {
    const int width = columnCount - first + 1 < 7 ? columnCount - first + 1 : 7;
    std::int16_t numbers[7];
    for (int k = 0; k < width; ++k) numbers[k] = static_cast<std::int16_t>(first + k);
    both.write(columnNumbers, {IoItem::integers(numbers, width)});
    for (int r = 1; r <= rowCount; ++r) {
      const auto rowNumber = static_cast<std::int16_t>(r);
      double values[7];
      // Column first + k is numbered from 1, hence the - 1: with ld 10, row 2 of column 9 is
      // element 1 + 10 * 8 = 81.
      for (int k = 0; k < width; ++k) values[k] = matrix[(r - 1) + static_cast<std::size_t>(ld) * (first + k - 1)];
      both.write(row, {IoItem::of(rowNumber), IoItem::reals(values, width)});
    }
  }
}

void writeGroupStatistics(const GroupStatistics& statistics) {
  static const FormatSpec groupOne = FormatSpec::compile("(/,' GROUP ONE (N =',I4,') MEANS')");
  static const FormatSpec groupTwo = FormatSpec::compile("(/,' GROUP TWO (N =',I4,') MEANS')");
  static const FormatSpec covariance = FormatSpec::compile("(/,' WITHIN-GROUP COVARIANCE MATRIX')");
  const int p = statistics.predictorCount;
  const fmtio::DualWriter both(6, 7);
  for (int g = 1; g <= 2; ++g) {
    const auto size = static_cast<std::int16_t>(statistics.groupSizes[g - 1]);
    both.write(g == 1 ? groupOne : groupTwo, {IoItem::of(size)});
    double means[variableSlots];
    for (int i = 1; i <= p; ++i) means[i - 1] = statistics.mean(g, i);
    writeIndexedValues(means, p);
  }
  both.write(covariance);
  // The covariance is passed with p itself as leading dimension, not variableSlots.
  writeMatrixBlocks(statistics.pooledCovariance.data(), p, p, p);
}

// nsub_ is the number of non-empty subsets of p variables and step_ the percentage each stands
// for: p = 4 gives 15 and about 6.67. nsub_ must stay declared before step_, which divides by it.
// The largest p, 14, gives 16383, which fits 16 bits.
ProgressLine::ProgressLine(int p) : nsub_(static_cast<std::int16_t>(std::pow(2.0, p) - 1.0)), step_(100.0 / nsub_) {}

void ProgressLine::begin() {
  static const FormatSpec opening = FormatSpec::compile("(' ',/,/)");
  fmtio::RecordWriter::write(console, opening);
}

void ProgressLine::upTo(std::int16_t last) {
  // The leading '+' is Fortran carriage control for overprinting the previous line.
  static const FormatSpec progress = FormatSpec::compile("('+',I4,' % COMPLETE.')");
  // written_ persists between calls: after upTo(3), upTo(6) writes records 4 to 6, and a later
  // upTo(5) writes nothing.
  while (written_ < last) {
    ++written_;
    const std::int16_t percent = progressPercent(written_, step_);
    fmtio::RecordWriter::write(console, progress, {IoItem::of(percent)});
  }
}

void writeBestTables(RunSettings& settings, SearchResult& result) {
  const fmtio::DualWriter both(6, 7);

  static const FormatSpec overallTitle =
      FormatSpec::compile("(/,' The ',I3,' subsets with the highest total hit rate')");
  const auto overallCount = static_cast<std::int16_t>(result.overall.size());
  both.write(overallTitle, {IoItem::of(overallCount)});
  writeHeadings(both);
  for (const SubsetRecord& row : result.overall) writeRow(both, row);

  std::vector<SubsetRecord>& bySize = result.bySize;
  engines::hitrate::sortByTotal(bySize.data(), static_cast<int>(bySize.size()));
  // Gives each size from 1 to p an entry, 0 where none was recorded, so the loops below can index
  // by s - 1.
  result.sizeCount.resize(static_cast<std::size_t>(settings.predictorCount), 0);
  int largestCount = 0;
  for (int s = 1; s <= settings.predictorCount; ++s)
    if (result.sizeCount[static_cast<std::size_t>(s - 1)] > largestCount) largestCount = result.sizeCount[s - 1];
  // With counts 3, 3 and 1, a requested 5 becomes 3, and the title below prints the lowered
  // number; a requested 2 stays 2.
  if (settings.bestPerSize > largestCount) settings.bestPerSize = static_cast<std::int16_t>(largestCount);

  static const FormatSpec perSizeTitle = FormatSpec::compile("(/,' The (up to)',I3,' best subsets of each size')");
  both.write(perSizeTitle, {IoItem::of(settings.bestPerSize)});
  writeHeadings(both);
  for (int s = 1; s <= settings.predictorCount; ++s) {
    int written = 0;
    // bySize mixes the sizes in order of total, so picking out one size keeps that order; the scan
    // ends once that size has its counted rows.
    for (std::size_t r = 0; r < bySize.size() && written < result.sizeCount[static_cast<std::size_t>(s - 1)]; ++r) {
      if (bySize[r].size != s) continue;
      writeRow(both, bySize[r]);
      ++written;
    }
    // The separator: a blank line on the console, a one-blank line in the file.
    if (written > 0) both.writeList();
  }

  writeLeftOutNotice(result.leftOut);
}

void writeLeftOutNotice(const engines::hitrate::LeftOutSubsets& leftOut) {
  // With nothing left out there is no first subset to list, so leftOut.first is not read.
  if (leftOut.count == 0) return;
  static const FormatSpec notice = FormatSpec::compile(
      "(/,' NOTE:',I6,' subset(s) left out: singular covariance within the subset',"
      "/,' First left out: variables',14I3)");
  std::int16_t variables[maximumPredictors];
  const int size = variablesOf(leftOut.first, variables);
  const auto count = static_cast<std::int16_t>(leftOut.count);
  fmtio::DualWriter(6, 7).write(notice, {IoItem::of(count), IoItem::integers(variables, size)});
}

// Takes the time before writing it, and closes unit 7 only after that last record.
void finishRun() {
  const ClockTime end = readClock();
  static const FormatSpec endTime = FormatSpec::compile("(' END   TIME = ',3(I2,':'),I2)");
  fmtio::DualWriter(6, 7).write(
      endTime, {IoItem::of(end.hour), IoItem::of(end.minute), IoItem::of(end.second), IoItem::of(end.hundredths)});
  fmtio::closeUnit(7);
  fmtio::stopProgram();
}

}  // namespace hitrankr
