#include "hitrankr/enumeration.h"

#include <cmath>
#include <memory>

#include "engines/hitrate/hitrate_search.h"
#include "engines/hitrate/leave_one_out.h"
#include "fmtio/fmtio.h"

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

namespace {

// The progress line: one record per subset of the binary counting order,
// evaluated or skipped for lack of a forced variable.
class ProgressLine {
 public:
  explicit ProgressLine(int p) : nsub_(static_cast<std::int16_t>(std::pow(2.0, p) - 1.0)), step_(100.0 / nsub_) {}

  // Records for every subset up to and including number `last`.
  void upTo(std::int16_t last) {
    static const fmtio::FormatSpec progress = fmtio::FormatSpec::compile("('+',I4,' % COMPLETE.')");
    constexpr fmtio::UnitNumber console = 6;
    while (written_ < last) {
      ++written_;
      const std::int16_t percent = progressPercent(written_, step_);
      fmtio::RecordWriter::write(console, progress, {fmtio::IoItem::of(percent)});
    }
  }
  void toTheEnd() { upTo(nsub_); }

 private:
  std::int16_t nsub_;
  double step_;
  std::int16_t written_ = 0;
};

}  // namespace

void runEnumeration(const RunSettings& settings, const GroupStatistics& statistics, const Subjects& subjects,
                    SearchResult& result) {
  static const fmtio::FormatSpec opening = fmtio::FormatSpec::compile("(' ',/,/)");
  constexpr fmtio::UnitNumber console = 6;

  // Prepared once: nothing is allocated per subset or per subject.
  auto data = std::make_unique<engines::hitrate::HitRateData>();
  // The classic program's scores are 32-bit floats.
  engines::hitrate::prepareHitRate(*data, statistics, subjects, settings.logPriorRatio,
                                   engines::hitrate::ScorePrecision::single);

  fmtio::RecordWriter::write(console, opening);
  engines::hitrate::HitRateSearchOptions options;
  options.bestTotal = settings.bestTotal;
  options.bestPerSize = settings.bestPerSize;
  options.forced.assign(settings.forcedVariables, settings.forcedVariables + settings.forcedCount);
  options.threads = 1;
  ProgressLine line(settings.predictorCount);
  result = engines::hitrate::runHitRateSearch(
      *data, options,
      [&line](const engines::hitrate::SearchProgress& progress) { line.upTo(subsetNumber(*progress.last)); });
  line.toTheEnd();
}

}  // namespace hitrankr
