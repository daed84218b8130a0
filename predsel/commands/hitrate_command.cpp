#include "predsel/commands/hitrate_command.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "predsel/command_error.h"
#include "predsel/commands/command_support.h"
#include "predsel/commands/hitrate_picture.h"
#include "predsel/commands/hitrate_plan.h"
#include "predsel/commands/hitrate_report.h"
#include "predsel/commands/hitrate_subjects.h"
#include "predsel/commands/run_checksum.h"
#include "predsel/commands/selection_validation.h"
#include "predsel/input/column_names.h"
#include "predsel/input/data_loading.h"
#include "predsel/input/data_notices.h"
#include "predsel/output/notices.h"
#include "predsel/output/output_file.h"
#include "predsel/output/progress_bar.h"

namespace predsel {

namespace {

// The search's time on one core: about 0.4 + 0.22 G nanoseconds for every
// subject of every subset, as measured for two groups (0.85 ns) and ten
// (2.6 ns) on the machine of bench/RESULTS.md; threads share it at about
// 80 % each.
double estimatedSeconds(std::uint64_t subsets, const GroupedData& d, int threads, int processes) {
  const double perSubject = (0.4 + 0.22 * static_cast<double>(d.groupCount())) * 1e-9;
  return static_cast<double>(subsets) * static_cast<double>(d.recordCount()) * perSubject /
         ((threads > 1 ? 0.8 * threads : 1.0) * processes);
}

// The request's options as the search's planning takes them.
HitRateOptions hitRateOptions(const HitRateRequest& request) {
  HitRateOptions options;
  options.forced = request.forced;
  options.priors = request.priors;
  options.best = request.best;
  options.bestPerSize = request.bestPerSize;
  options.maxSize = request.maxSize;
  options.threads = request.threads;
  return options;
}

// Each fold's best subset of each size by leave-one-out hits, with the
// search's settings, and beside each size the best subset on every record
// and its hit rate: the first of the size's table, or when the run lists
// none (--best-per-size 0) the search's choice on every record and its
// hits.
void validateByHits(SelectionValidation& v, const HitRateResult& result, const GroupedData& d,
                    const HitRateSettings& settings, bool quiet) {
  engines::validation::HitRateChoice choice;
  choice.variables = static_cast<int>(d.variableCount());
  choice.groups = static_cast<int>(d.groupCount());
  choice.forced = settings.forced;
  choice.maxSize = settings.maxSize;
  choice.threads = settings.threads;
  choice.priors = settings.priors;
  choice.given = settings.givenPriors;
  const engines::validation::Selector select = engines::validation::byHitRate(choice);
  const int p = static_cast<int>(d.variableCount());
  const int smallest = std::max<int>(1, static_cast<int>(settings.forced.size()));
  const int largest = settings.maxSize == 0 ? p : std::min(settings.maxSize, p);
  v.criterion = "the most leave-one-out hits";
  v.apparentSaid = "the leave-one-out hit rate of the size's best subset on every record";
  v.result = validateSelection(d, v.priors, v.plan, smallest, largest, select, quiet);
  engines::validation::Selection onEveryRecord;
  if (result.bestPerSize == 0)
    onEveryRecord = select({d.values.data(), d.variableCount(), d.group.data(), d.recordCount(), nullptr});
  for (int s = smallest; s <= largest; ++s) {
    const std::size_t k = static_cast<std::size_t>(s - 1);
    std::vector<int> subset;
    double percent = std::nan("");
    if (result.bestPerSize > 0 && k < result.bySize.size() && !result.bySize[k].empty()) {
      subset = result.bySize[k].front().variables;
      percent = result.percentOf(result.bySize[k].front());
    } else if (k < onEveryRecord.size() && !onEveryRecord[k].empty()) {
      subset = onEveryRecord[k];
      const engines::hitrate_groups::SubjectClassification classes = classifyHitRateSubjects(d, settings, subset);
      int hits = 0;
      for (int h : classes.hits) hits += h;
      percent = 100.0 * hits / static_cast<double>(d.recordCount());
    }
    v.chosen.push_back(subset);
    v.apparent.push_back(percent);
  }
}

}  // namespace

int runHitRate(const HitRateRequest& request) {
  HitRateSearchRunner here;
  return runHitRate(request, here);
}

int runHitRate(const HitRateRequest& request, HitRateSearchRunner& runner) {
  checkOutputs(request.output, {request.subjects, request.plotScores}, {request.data.file});
  checkPictureOptions(request.output.picture,
                      {{request.output.plot, "--plot", searchPage}, {request.plotScores, "--plot-scores", scoresPage}});
  const PictureFormat plotFormat =
      request.output.plot.empty() ? PictureFormat::svg : pictureFormatOf(request.output.plot, "--plot");
  std::optional<PictureFormat> scoresFormat;
  if (!request.plotScores.empty()) scoresFormat = checkPicture(request.plotScores, "--plot-scores");
  DataOptions dataOptions = request.data;
  const LoadedData loaded = loadData(dataOptions);
  const GroupedData& d = loaded.data;
  writeNotices(dataNotices(d));
  if (scoresFormat && d.groupCount() > 2)
    throw CommandError::usage("--plot-scores draws the two-group discriminant score, and " +
                              predsel::quoted(d.groupColumn) + " has " + std::to_string(d.groupCount()) +
                              " groups; --subjects writes each subject's distances and posteriors for any number, or "
                              "choose two with --groups");
  const HitRateOptions options = hitRateOptions(request);
  const GroupPriors priors = groupPriorsOf(options.priors, d.groupCount());
  const HitRateSettings settings = hitRateSettingsOf(options, d, priors);
  const int p = static_cast<int>(d.variableCount());
  // The subset to score is checked before the search, not after it.
  std::vector<int> scored = variableNumbers(d.variables, request.subjectsSubset, "--subjects-subset");
  std::sort(scored.begin(), scored.end());
  checkListedHitRates(options, p, settings.forced);
  checkHitRateSearch(d, settings);
  std::optional<SelectionValidation> validation;
  if (request.validation.folds > 0) {
    validation.emplace();
    validation->plan = foldPlanOf(request.validation, d);
    checkTrainingGroups(validation->plan, d, 2, "the hit rate needs two of each group, to classify each by the others");
    validation->priors = priors;
  }
  writeNotices(hitRateDependenceNotices(d));
  const std::uint64_t count = hitRateSubsetCount(p, settings.forced, settings.maxSize);
  if (!request.output.quiet)
    announceLongSearch(count, "subsets", estimatedSeconds(count, d, settings.threads, runner.processes()));
  runner.describeSearch({searchChecksum(request), dataChecksum(d), d.recordCount(), d.variableCount()});
  ProgressBar bar(!request.output.quiet, "hitrate");
  std::optional<HitRateResult> found = searchHitRates(
      d, settings,
      [&](const engines::hitrate_groups::SearchProgress& progress) {
        bar.update(static_cast<double>(progress.evaluated) /
                   static_cast<double>(std::max<std::uint64_t>(progress.total, 1)));
      },
      &runner);
  bar.finish();
  if (!found) return 0;  // another process reports
  const HitRateResult& result = *found;
  if (validation) validateByHits(*validation, result, d, settings, request.output.quiet);
  const HitRateWording wording{&loaded, priors.said, priors.byDefault, validation ? &*validation : nullptr};

  std::vector<OutputTarget> targets = {{request.output.report, hitRateText(result, wording)}};
  if (!request.output.csv.empty()) targets.push_back({request.output.csv, hitRateCsv(result, wording)});
  if (!request.output.json.empty()) targets.push_back({request.output.json, hitRateJson(result, wording)});
  if (!request.output.plot.empty())
    targets.push_back(
        {request.output.plot, renderSearchPicture(hitRateSearchPicture(result, loaded, priors.said, wording.validation),
                                                  plotFormat, request.output.picture)});
  if (!request.subjects.empty() || !request.plotScores.empty()) {
    std::vector<int> subset = scored;
    if (subset.empty()) {
      if (result.overall.empty()) throw CommandError::failed("no subset to score: none was listed");
      subset = result.overall.front().variables;
    }
    const engines::hitrate_groups::SubjectClassification classes = classifyHitRateSubjects(d, settings, subset);
    if (classes.outcome != engines::hitrate_groups::SubjectClassification::Outcome::counted)
      throw CommandError::failed("the subset " + namedVariables(d.variables, subset) +
                                 " has no scores: its covariance matrix is singular (or singular without some "
                                 "subject)");
    if (!request.subjects.empty()) targets.push_back({request.subjects, hitRateSubjectsCsv(d, classes)});
    if (!request.plotScores.empty())
      targets.push_back(
          {request.plotScores, renderScoresPicture(hitRateScoresPicture(result, loaded, priors.said, subset, classes),
                                                   *scoresFormat, request.output.picture)});
  }
  writeOutputs(targets, request.output.force);
  return 0;
}

}  // namespace predsel
