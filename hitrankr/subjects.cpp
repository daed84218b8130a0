#include "hitrankr/subjects.h"

#include <cmath>
#include <limits>

#include "fmtio/fmtio.h"
#include "hitrankr/report.h"

namespace hitrankr {
namespace {

using fmtio::FormatSpec;
using fmtio::IoItem;

// An empty group ends the run: a message on the console only, then STOP,
// which closes every unit with what it holds; the status is 1, since no
// result was computed.
[[noreturn]] void stopWith(const FormatSpec& message) {
  fmtio::RecordWriter::write(6, message);
  fmtio::stopProgram(1);
}

// Data the computation cannot serve end the run as a failure: the message on
// the console only, every unit closed with what it holds, exit status 1.
[[noreturn]] void failWith(const FormatSpec& message) {
  fmtio::RecordWriter::write(6, message);
  fmtio::endProgram(1);
}

}  // namespace

bool hasMissingValue(const double* values, int count, double missingCode) {
  for (int k = 0; k < count; ++k)
    if (values[k] == missingCode) return true;
  return false;
}

int groupOfCode(double code, std::int16_t groupOneCode, std::int16_t groupTwoCode) {
  const double truncated = std::trunc(code);
  // Also false for NaN: such a record belongs to no group.
  if (!(truncated >= -32768.0 && truncated <= 32767.0)) return 0;
  const auto value = static_cast<std::int16_t>(truncated);
  if (value == groupOneCode) return 1;  // first, so equal codes all go to group one
  if (value == groupTwoCode) return 2;
  return 0;
}

void readSubjects(const RunSettings& settings, Subjects& subjects, GroupStatistics& statistics) {
  const int p = settings.predictorCount;
  // The 20 cells in order: blanks outside literals carry no meaning, so this
  // compiles as the text typed.
  const FormatSpec dataFormat = FormatSpec::compile(&settings.dataFormat[0][0], sizeof settings.dataFormat);
  statistics = GroupStatistics(p);
  subjects = Subjects(p);
  double record[variableSlots] = {};

  while (fmtio::RecordReader::read(5, dataFormat, {IoItem::reals(record, p + 1)}, {.returnEnd = true}) !=
         fmtio::endOfFile) {
    ++statistics.subjectsRead;
    if (hasMissingValue(record, p + 1, settings.missingCode)) continue;
    const int g = groupOfCode(record[p], settings.groupOneCode, settings.groupTwoCode);
    if (g == 0) continue;
    if (statistics.subjectCount == subjectCapacity) {
      // The table ends here: stop before writing past it.
      static const FormatSpec tooMany =
          FormatSpec::compile("(/,/,' ***ERROR:  Too many subjects - at most',I5,' can be kept.')");
      fmtio::RecordWriter::write(6, tooMany, {IoItem::of(static_cast<std::int16_t>(subjectCapacity))});
      fmtio::endProgram(1);
    }
    engines::hitrate::addToSums(statistics, record, g);
    subjects.add(record, g);
  }
  fmtio::closeUnit(5);

  writeSubjectsRead(statistics.subjectsRead);

  static const FormatSpec emptyGroup =
      FormatSpec::compile("(/,/,' ***ERROR:  At least one group is empty - check data.')");
  if (statistics.groupSizes[0] == 0 || statistics.groupSizes[1] == 0) stopWith(emptyGroup);
  // Leaving one subject out of a group of one leaves no group mean to
  // classify it by.
  static const FormatSpec singleSubject =
      FormatSpec::compile("(/,/,' ***ERROR:  Each group needs at least two subjects - check data.')");
  if (statistics.groupSizes[0] < 2 || statistics.groupSizes[1] < 2) failWith(singleSubject);

  // A sum of squares beyond the range of a double leaves the covariances
  // infinite or undefined; one below the smallest normal double has lost its
  // digits, and a sum of 0 for a variable that varies within a group has
  // lost them all (a variable constant within each group has a true 0, left
  // to the search as a singular covariance).  Either way no statistic could
  // be trusted.
  static const FormatSpec tooLarge = FormatSpec::compile(
      "(/,/,' ***ERROR:  Data values too large - their squares exceed',' the range of the computation.')");
  static const FormatSpec tooSmall = FormatSpec::compile(
      "(/,/,' ***ERROR:  Data values too small - their squares fall',' below the range of the computation.')");
  for (int i = 1; i <= p; ++i) {
    const double squares = engines::hitrate::withinSquares(statistics, i);
    if (!std::isfinite(squares)) failWith(tooLarge);
    if (squares < std::numeric_limits<double>::min() &&
        (squares > 0.0 || statistics.varies[static_cast<std::size_t>(i - 1)]))
      failWith(tooSmall);
  }
}

}  // namespace hitrankr
