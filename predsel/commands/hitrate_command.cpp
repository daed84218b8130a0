#include "predsel/commands/hitrate_command.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engines/hitrate_groups/singularity.h"
#include "predsel/command_error.h"
#include "predsel/commands/column_dependence.h"
#include "predsel/commands/command_support.h"
#include "predsel/commands/hitrate_picture.h"
#include "predsel/commands/hitrate_report.h"
#include "predsel/commands/hitrate_subjects.h"
#include "predsel/commands/run_checksum.h"
#include "predsel/commands/sscp_of_data.h"
#include "predsel/input/column_names.h"
#include "predsel/input/data_loading.h"
#include "predsel/input/data_notices.h"
#include "predsel/input/values.h"
#include "predsel/output/notices.h"
#include "predsel/output/output_file.h"
#include "predsel/output/progress_bar.h"

namespace predsel {

namespace {

struct Priors {
  engines::rule::PriorKind kind = engines::rule::PriorKind::equal;
  std::vector<double> given;
  std::string said;
  bool byDefault = false;
};

// "equal", "proportional", or one prior per group between 0 and 1 that sum
// to 1 to the rounding of their decimals alone: 0.5,0.5000001 is no pair of
// priors.
Priors priorsOf(const std::string& text, std::size_t groups) {
  Priors priors;
  if (text.empty() || text == "equal") {
    priors.said = "equal";
    priors.byDefault = text.empty();
    return priors;
  }
  if (text == "proportional") {
    priors.kind = engines::rule::PriorKind::proportional;
    priors.said = "proportional to the group sizes";
    return priors;
  }
  const auto wrong = [&] {
    return CommandError::usage("--priors: " + predsel::quoted(text) + " is not 'equal', 'proportional' or " +
                               std::to_string(groups) + " priors between 0 and 1, one per group");
  };
  std::size_t begin = 0;
  double sum = 0.0;
  for (;;) {
    const std::size_t comma = text.find(',', begin);
    const std::string part = text.substr(begin, comma == std::string::npos ? comma : comma - begin);
    char* end = nullptr;
    const double value = std::strtod(part.c_str(), &end);
    if (part.empty() || *end != '\0' || !(value > 0.0) || !(value < 1.0)) throw wrong();
    priors.given.push_back(value);
    sum += value;
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  if (priors.given.size() != groups) throw wrong();
  if (std::fabs(sum - 1.0) > 2.0 * static_cast<double>(groups) * std::numeric_limits<double>::epsilon())
    throw CommandError::usage("--priors: " + predsel::quoted(text) + " must sum to 1");
  priors.kind = engines::rule::PriorKind::given;
  priors.said = "given";
  return priors;
}

// The variables whose subsets have a singular covariance matrix, judged on
// the pooled within-groups matrix by the search's own criterion and
// tolerance, so that a notice that subsets are left out is true.
std::vector<DependentVariable> dependentVariables(const GroupedData& d) {
  const int p = static_cast<int>(d.variableCount());
  const engines::sscp::SscpMatrices matrices = sscpOf(d);
  std::vector<double> within(static_cast<std::size_t>(p) * p);
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= p; ++i)
      within[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * p] = matrices.within(i, j);
  DependenceInput input;
  input.n = p;
  input.within = within.data();
  input.constantWithinGroups = constantWithinGroups(d);
  input.constantOverall = constantThroughout(d);
  input.tolerance = engines::hitrate_groups::singularShare;
  return dependentVariables(input);
}

// The overall table and each size's table hold at most what they are asked
// for, or every subset there is.
void checkListed(const HitRateRequest& request, int p, const std::vector<int>& forced) {
  const int free = p - static_cast<int>(forced.size());
  const int largest = request.maxSize == 0 ? p : std::min(request.maxSize, p);
  std::uint64_t listed = 0, all = 0;
  for (int s = std::max<int>(1, static_cast<int>(forced.size())); s <= largest; ++s) {
    const std::uint64_t ofSize = subsetsOfSize(free, s - static_cast<int>(forced.size()), mostListedSubsets + 1);
    all += ofSize;
    listed += std::min<std::uint64_t>(ofSize, static_cast<std::uint64_t>(request.bestPerSize));
  }
  listed += std::min<std::uint64_t>(all, static_cast<std::uint64_t>(request.best));
  checkListedSubsets(
      listed, "--best " + std::to_string(request.best) + " and --best-per-size " + std::to_string(request.bestPerSize));
}

// The search's time on one core: about 0.4 + 0.22 G nanoseconds for every
// subject of every subset, as measured for two groups (0.85 ns) and ten
// (2.6 ns) on the machine of bench/RESULTS.md; threads share it at about
// 80 % each.
double estimatedSeconds(std::uint64_t subsets, const GroupedData& d, int threads, int processes) {
  const double perSubject = (0.4 + 0.22 * static_cast<double>(d.groupCount())) * 1e-9;
  return static_cast<double>(subsets) * static_cast<double>(d.recordCount()) * perSubject /
         ((threads > 1 ? 0.8 * threads : 1.0) * processes);
}

HitRateSettings settingsOf(const HitRateRequest& request, const GroupedData& d, const Priors& priors) {
  HitRateSettings settings;
  settings.forced = variableNumbers(d.variables, request.forced, "--forced");
  std::sort(settings.forced.begin(), settings.forced.end());
  settings.maxSize = request.maxSize;
  settings.best = request.best;
  settings.bestPerSize = request.bestPerSize;
  settings.threads = threadsOf(request.threads);
  settings.priors = priors.kind;
  settings.givenPriors = priors.given;
  return settings;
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
  const Priors priors = priorsOf(request.priors, d.groupCount());
  const HitRateSettings settings = settingsOf(request, d, priors);
  const int p = static_cast<int>(d.variableCount());
  // The subset to score is checked before the search, not after it.
  std::vector<int> scored = variableNumbers(d.variables, request.subjectsSubset, "--subjects-subset");
  std::sort(scored.begin(), scored.end());
  checkListed(request, p, settings.forced);
  checkHitRateSearch(d, settings);
  writeNotices(dependenceNotices(dependentVariables(d), d.variables,
                                 {"every subset that holds it is left out, its covariance matrix singular",
                                  "every subset that holds it is left out, its covariance matrix singular",
                                  "every subset that holds all of them is left out"}));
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
  const HitRateWording wording{&loaded, priors.said, priors.byDefault};

  std::vector<OutputTarget> targets = {{request.output.report, hitRateText(result, wording)}};
  if (!request.output.csv.empty()) targets.push_back({request.output.csv, hitRateCsv(result, wording)});
  if (!request.output.json.empty()) targets.push_back({request.output.json, hitRateJson(result, wording)});
  if (!request.output.plot.empty())
    targets.push_back({request.output.plot, renderSearchPicture(hitRateSearchPicture(result, loaded, priors.said),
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
