#include "hitrankr/enumeration.h"

#include <cmath>
#include <memory>
#include <utility>

#include "fmtio/fmtio.h"
#include "hitrankr/hitrate.h"

namespace hitrankr {

std::int16_t progressPercent(std::int16_t isub, double step) {
  // long double carries the 64-bit significand; double would round the
  // product of the last subset up to exactly 100.
  const long double product = static_cast<long double>(isub) * static_cast<long double>(step);
  return static_cast<std::int16_t>(product);
}

void sortByTotal(SubsetRecord* rows, int count) {
  for (int i = 0; i < count - 1; ++i)
    for (int j = i + 1; j < count; ++j)
      if (rows[i].total() < rows[j].total()) std::swap(rows[i], rows[j]);
}

void offerToOverall(BestOverallTable& table, const SubsetRecord& record, int limit) {
  if (limit > bestCapacity) limit = bestCapacity;
  if (table.count < limit) {
    table.rows[table.count++] = record;
    return;
  }
  SubsetRecord carried = record;
  for (int r = 0; r < table.count; ++r)
    if (table.rows[r].total() < carried.total()) std::swap(table.rows[r], carried);
}

void offerToBySize(BestBySizeTable& table, const SubsetRecord& record, int limit) {
  const int size = record.size();
  // The dialogue keeps limit * p within the table; the guard only keeps
  // other settings from writing past it.
  if (table.sizeCount[size - 1] < limit && table.count < bestCapacity) {
    ++table.sizeCount[size - 1];
    table.rows[table.count++] = record;
    return;
  }
  SubsetRecord carried = record;
  for (int r = 0; r < table.count; ++r)
    if (table.rows[r].size() == size && table.rows[r].total() < carried.total()) std::swap(table.rows[r], carried);
}

void runEnumeration(const RunSettings& settings, const GroupStatistics& statistics, const SubjectTable& subjects,
                    SearchResult& result) {
  using fmtio::FormatSpec;
  using fmtio::IoItem;
  static const FormatSpec opening = FormatSpec::compile("(' ',/,/)");
  static const FormatSpec progress = FormatSpec::compile("('+',I4,' % COMPLETE.')");
  constexpr fmtio::UnitNumber console = 6;

  result.overall = BestOverallTable{};
  result.bySize = BestBySizeTable{};
  result.leftOut = LeftOutSubsets{};
  bool member[maximumPredictors] = {};

  // Prepared once: nothing is allocated per subset or per subject.
  auto context = std::make_unique<HitRateContext>();
  prepareHitRate(*context, settings, statistics, subjects);

  fmtio::RecordWriter::write(console, opening);
  const int p = settings.predictorCount;
  const std::int16_t nsub = static_cast<std::int16_t>(std::pow(2.0, p) - 1.0);
  const double step = 100.0 / nsub;
  SubsetRecord record;
  for (std::int16_t isub = 1; isub <= nsub; ++isub) {
    const std::int16_t percent = progressPercent(isub, step);
    fmtio::RecordWriter::write(console, progress, {IoItem::of(percent)});

    // Binary counting, predictor 1 the least significant digit.
    int i = 0;
    while (member[i]) member[i++] = false;
    member[i] = true;

    bool hasForced = true;
    for (int f = 0; f < settings.forcedCount; ++f)
      if (!member[settings.forcedVariables[f] - 1]) hasForced = false;
    if (!hasForced) continue;

    if (evaluateSubset(*context, member, record) == Evaluation::leftOut) {
      if (result.leftOut.count == 0) result.leftOut.first = record;
      ++result.leftOut.count;
      continue;
    }
    offerToBySize(result.bySize, record, settings.bestPerSize);
    offerToOverall(result.overall, record, settings.bestTotal);
  }
  sortByTotal(result.overall.rows, result.overall.count);
}

}  // namespace hitrankr
