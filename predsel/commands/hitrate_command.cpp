/*
 * Carries out one hit-rate request, from its checks to its written files. Output paths and picture
 * formats are checked before the data are loaded, and the plan, the subset to score and the folds
 * before the search, so that what these refuse costs no search time. The runner is told what the
 * search is and then handed to it; when no result comes back the run ends without output.
 * Otherwise the reports are rendered in memory, the subjects of one subset are classified if asked
 * for, and everything is written in one call at the end.
 */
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
#include "predsel/commands/hitrate_validation.h"
#include "predsel/commands/run_checksum.h"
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
  // For two groups this gives 0.84 ns, so the 1,048,575 subsets of 20 variables over 569 subjects
  // take about 0.5 s on one core.
  const double perSubject = (0.4 + 0.22 * static_cast<double>(d.groupCount())) * 1e-9;
  // Four threads count as 3.2 cores; a single thread is not discounted. Each process is taken to
  // bring that many threads of its own.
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

}  // namespace

int runHitRate(const HitRateRequest& request) {
  // This runner lives only as long as the call, so the search must be done with it on return.
  HitRateSearchRunner here;
  return runHitRate(request, here);
}

int runHitRate(const HitRateRequest& request, HitRateSearchRunner& runner) {
  checkOutputs(request.output, {request.subjects, request.plotScores}, {request.data.file});
  checkPictureOptions(request.output.picture,
                      {{request.output.plot, "--plot", searchPage}, {request.plotScores, "--plot-scores", scoresPage}});
  // Without --plot the svg is only a placeholder: the format is used again only when a plot path
  // was given.
  const PictureFormat plotFormat =
      request.output.plot.empty() ? PictureFormat::svg : pictureFormatOf(request.output.plot, "--plot");
  // Set exactly when --plot-scores was given, which is what makes the later *scoresFormat valid.
  std::optional<PictureFormat> scoresFormat;
  if (!request.plotScores.empty()) scoresFormat = checkPicture(request.plotScores, "--plot-scores");
  const LoadedData loaded = loadData(request.data);
  const GroupedData& d = loaded.data;
  writeNotices(dataNotices(d));
  // This needs the number of groups, so it is the first check that has to wait for the data.
  if (scoresFormat && d.groupCount() > 2)
    throw CommandError::usage("--plot-scores draws the two-group discriminant score, and " +
                              predsel::quoted(d.groupColumn) + " has " + std::to_string(d.groupCount()) +
                              " groups; --subjects writes each subject's distances and posteriors for any number, or "
                              "choose two with --groups");
  // The plan's notices wait for the folds and the subset to score, which
  // are checked before the search, not after it.
  std::vector<std::string> notices;
  const HitRatePlan plan = planHitRates(d, hitRateOptions(request), [&](const std::vector<std::string>& found) {
    notices.insert(notices.end(), found.begin(), found.end());
  });
  const GroupPriors& priors = plan.priors;
  const HitRateSettings& settings = plan.settings;
  // Empty when no subset is named; the best overall subset then takes its place after the search.
  std::vector<int> scored = variableNumbers(d.variables, request.subjectsSubset, "--subjects-subset");
  std::sort(scored.begin(), scored.end());
  // Stays empty when no folds are asked for, and that alone decides below whether the validation
  // runs.
  std::optional<engines::validation::FoldPlan> folds;
  if (request.validation.folds > 0)
    folds = hitRateFoldPlan({request.validation.folds, request.validation.repeats, request.validation.seed}, d);
  // By now the plan, the subset and the folds have all been accepted, so a request refused there
  // ends without the plan's notices.
  writeNotices(notices);
  // This count serves only the time estimate; the progress bar uses the total the search itself
  // reports.
  const std::uint64_t count =
      hitRateSubsetCount(static_cast<int>(d.variableCount()), settings.forced, settings.maxSize);
  if (!request.output.quiet)
    announceLongSearch(count, "subsets", estimatedSeconds(count, d, settings.threads, runner.processes()));
  // Has to come before searchHitRates, which uses the same runner: the checksums and dimensions
  // tell it which search on which data is coming.
  runner.describeSearch({searchChecksum(request), dataChecksum(d), d.recordCount(), d.variableCount()});
  ProgressBar bar(!request.output.quiet, "hitrate");
  std::optional<HitRateResult> found = searchHitRates(
      d, settings,
      [&](const engines::hitrate_groups::SearchProgress& progress) {
        // The floor of 1 keeps a total of 0 from giving 0/0.
        bar.update(static_cast<double>(progress.evaluated) /
                   static_cast<double>(std::max<std::uint64_t>(progress.total, 1)));
      },
      &runner);
  bar.finish();
  // The status is still 0, since this process has done its share, and none of the outputs is
  // written here.
  if (!found) return 0;  // another process reports
  const HitRateResult& result = *found;
  std::optional<SelectionValidation> validation;
  if (folds) {
    ProgressBar validationBar(!request.output.quiet, "validation");
    // The validation gets the same settings and priors as the search, so that it judges the
    // selection as it was really made.
    validation = validateByHits(d, settings, priors, result, *folds, [&](double done) { validationBar.update(done); });
  }
  // The wording holds pointers to the loaded data and the validation, not copies, so both must
  // outlive every rendering below.
  const HitRateWording wording{&loaded, priors.said, priors.byDefault, validation ? &*validation : nullptr};

  // The report is always a target; each other output joins only when its path was given. Nothing
  // reaches a file until writeOutputs, so an error thrown further down leaves all of them
  // unwritten.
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
      // front() below needs at least one listed subset, and the overall table can be empty.
      if (result.overall.empty()) throw CommandError::failed("no subset to score: none was listed");
      subset = result.overall.front().variables;
    }
    // One classification serves both the CSV and the picture, so the two cannot disagree about a
    // subject.
    const engines::hitrate_groups::SubjectClassification classes = classifyHitRateSubjects(d, settings, subset);
    // A subset named by the user need not be among those the search could evaluate, so its outcome
    // is checked before any score is read.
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
