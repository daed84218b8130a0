#include "hitrankr/report.h"

#include "fmtio/fmtio.h"
#include "hitrankr/clock.h"

namespace hitrankr {
namespace {

using fmtio::FormatSpec;
using fmtio::IoItem;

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
  result.sizeCount.resize(static_cast<std::size_t>(settings.predictorCount), 0);
  int largestCount = 0;
  for (int s = 1; s <= settings.predictorCount; ++s)
    if (result.sizeCount[static_cast<std::size_t>(s - 1)] > largestCount) largestCount = result.sizeCount[s - 1];
  if (settings.bestPerSize > largestCount) settings.bestPerSize = static_cast<std::int16_t>(largestCount);

  static const FormatSpec perSizeTitle = FormatSpec::compile("(/,' The (up to)',I3,' best subsets of each size')");
  both.write(perSizeTitle, {IoItem::of(settings.bestPerSize)});
  writeHeadings(both);
  for (int s = 1; s <= settings.predictorCount; ++s) {
    int written = 0;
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
  if (leftOut.count == 0) return;
  static const FormatSpec notice = FormatSpec::compile(
      "(/,' NOTE:',I6,' subset(s) left out: singular covariance within the subset',"
      "/,' First left out: variables',14I3)");
  std::int16_t variables[maximumPredictors];
  const int size = variablesOf(leftOut.first, variables);
  const auto count = static_cast<std::int16_t>(leftOut.count);
  fmtio::DualWriter(6, 7).write(notice, {IoItem::of(count), IoItem::integers(variables, size)});
}

void finishRun() {
  const ClockTime end = readClock();
  static const FormatSpec endTime = FormatSpec::compile("(' END   TIME = ',3(I2,':'),I2)");
  fmtio::DualWriter(6, 7).write(
      endTime, {IoItem::of(end.hour), IoItem::of(end.minute), IoItem::of(end.second), IoItem::of(end.hundredths)});
  fmtio::closeUnit(7);
  fmtio::stopProgram();
}

}  // namespace hitrankr
