#include "hitrankr/enumeration.h"

#include <memory>

#include "engines/hitrate/hitrate_search.h"
#include "engines/hitrate/leave_one_out.h"
#include "hitrankr/report.h"

namespace hitrankr {

std::int16_t progressPercent(std::int16_t isub, double step) {
  // long double carries the 64-bit significand; double would round the
  // product of the last subset up to exactly 100.
  const long double product = static_cast<long double>(isub) * static_cast<long double>(step);
  return static_cast<std::int16_t>(product);
}

std::int16_t subsetNumber(const SubsetRecord& record) {
  int number = 0;
  for (int c = 0; c < record.size; ++c) number |= 1 << (record.variable[c] - 1);
  return static_cast<std::int16_t>(number);
}

void runEnumeration(const RunSettings& settings, const GroupStatistics& statistics, const Subjects& subjects,
                    SearchResult& result) {
  // Prepared once: nothing is allocated per subset or per subject.
  auto data = std::make_unique<engines::hitrate::HitRateData>();
  // The classic program's scores are 32-bit floats.
  engines::hitrate::prepareHitRate(*data, statistics, subjects, settings.logPriorRatio,
                                   engines::hitrate::ScorePrecision::single);

  ProgressLine line(settings.predictorCount);
  line.begin();
  engines::hitrate::HitRateSearchOptions options;
  options.bestTotal = settings.bestTotal;
  options.bestPerSize = settings.bestPerSize;
  options.forced.assign(settings.forcedVariables, settings.forcedVariables + settings.forcedCount);
  options.threads = 1;
  result = engines::hitrate::runHitRateSearch(
      *data, options,
      [&line](const engines::hitrate::SearchProgress& progress) { line.upTo(subsetNumber(*progress.last)); });
  line.toTheEnd();
}

}  // namespace hitrankr
