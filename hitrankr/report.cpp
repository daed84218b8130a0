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

void writeRow(const fmtio::DualWriter& both, const SubsetRecord& row) {
  static const FormatSpec layout = FormatSpec::compile("(1X,I8,I5,I7,14I3)");
  both.write(layout, {IoItem::of(row.column[16]), IoItem::of(row.column[17]), IoItem::of(row.column[18]),
                      IoItem::integers(row.column, row.size())});
}

}  // namespace

void writeBestTables(RunSettings& settings, SearchResult& result) {
  const fmtio::DualWriter both(6, 7);

  static const FormatSpec overallTitle =
      FormatSpec::compile("(/,' The ',I3,' subsets with the highest total hit rate')");
  both.write(overallTitle, {IoItem::of(result.overall.count)});
  writeHeadings(both);
  for (int r = 0; r < result.overall.count; ++r) writeRow(both, result.overall.rows[r]);

  BestBySizeTable& bySize = result.bySize;
  sortByTotal(bySize.rows, bySize.count);
  std::int16_t largestCount = 0;
  for (int s = 1; s <= settings.predictorCount; ++s)
    if (bySize.sizeCount[s - 1] > largestCount) largestCount = bySize.sizeCount[s - 1];
  if (settings.bestPerSize > largestCount) settings.bestPerSize = largestCount;

  static const FormatSpec perSizeTitle = FormatSpec::compile("(/,' The (up to)',I3,' best subsets of each size')");
  both.write(perSizeTitle, {IoItem::of(settings.bestPerSize)});
  writeHeadings(both);
  for (int s = 1; s <= settings.predictorCount; ++s) {
    int written = 0;
    for (int r = 0; r < bySize.count && written < bySize.sizeCount[s - 1]; ++r) {
      if (bySize.rows[r].size() != s) continue;
      writeRow(both, bySize.rows[r]);
      ++written;
    }
    // The separator: a blank line on the console, a one-blank line in the file.
    if (written > 0) both.writeList();
  }

  writeLeftOutNotice(result.leftOut);
}

void writeLeftOutNotice(const LeftOutSubsets& leftOut) {
  if (leftOut.count == 0) return;
  static const FormatSpec notice = FormatSpec::compile(
      "(/,' NOTE:',I6,' subset(s) left out: singular covariance within the subset',"
      "/,' First left out: variables',14I3)");
  fmtio::DualWriter(6, 7).write(
      notice, {IoItem::of(leftOut.count), IoItem::integers(leftOut.first.column, leftOut.first.size())});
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
