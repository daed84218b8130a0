#include "predsel/commands/hitrate_command.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "about/about.h"
#include "engines/hitrate/group_statistics.h"
#include "engines/hitrate/hitrate_search.h"
#include "engines/hitrate/leave_one_out.h"
#include "predsel/command_error.h"
#include "predsel/commands/column_dependence.h"
#include "predsel/commands/command_support.h"
#include "predsel/commands/run_checksum.h"
#include "predsel/input/column_names.h"
#include "predsel/input/data_loading.h"
#include "predsel/input/data_notices.h"
#include "predsel/output/notices.h"
#include "predsel/output/output_file.h"
#include "predsel/output/progress_bar.h"
#include "predsel/output/text_table.h"
#include "predsel/pictures/plot_scores.h"
#include "predsel/pictures/plot_search.h"

namespace predsel {

namespace {

// Every subset of more predictors than this is beyond a search of minutes.
constexpr int largestFullSearch = 24;

struct Priors {
  double one = 0.5;
  double two = 0.5;
  std::string said;        // as the report gives them
  bool byDefault = false;  // equal, for no --priors was given
};

Priors priorsOf(const std::string& text, const GroupedData& d) {
  Priors priors;
  if (text.empty() || text == "equal") {
    priors.said = "equal";
    priors.byDefault = text.empty();
    return priors;
  }
  const double n = static_cast<double>(d.recordCount());
  if (text == "proportional") {
    priors.one = static_cast<double>(d.groupSizes[0]) / n;
    priors.two = static_cast<double>(d.groupSizes[1]) / n;
    priors.said = "proportional to the group sizes";
    return priors;
  }
  const std::size_t comma = text.find(',');
  const auto number = [&](const std::string& part) {
    char* end = nullptr;
    const double value = std::strtod(part.c_str(), &end);
    if (part.empty() || *end != '\0' || !(value > 0.0) || !(value < 1.0))
      throw CommandError::usage("--priors: " + predsel::quoted(text) +
                                " is not 'equal', 'proportional' or two priors between 0 and 1");
    return value;
  };
  if (comma == std::string::npos) number("");
  priors.one = number(text.substr(0, comma));
  priors.two = number(text.substr(comma + 1));
  // To the rounding of their decimals alone: 0.5,0.5000001 is no pair of
  // priors.
  if (std::fabs(priors.one + priors.two - 1.0) > 4 * std::numeric_limits<double>::epsilon())
    throw CommandError::usage("--priors: " + predsel::quoted(text) + " must sum to 1");
  priors.said = "given";
  return priors;
}

// The variables whose subsets have a singular covariance matrix, judged on
// the pooled within-groups matrix.
std::vector<DependentVariable> dependentVariables(const engines::hitrate::TwoGroupStatistics& statistics,
                                                  const GroupedData& d) {
  const int p = static_cast<int>(d.variableCount());
  std::vector<double> within(static_cast<std::size_t>(p) * p);
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= p; ++i)
      within[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * p] = statistics.covariance(i, j);
  DependenceInput input;
  input.n = p;
  input.within = within.data();
  input.constantWithinGroups = constantWithinGroups(d);
  input.constantOverall = constantThroughout(d);
  return dependentVariables(input);
}

std::vector<int> numbersOf(const engines::hitrate::SubsetRecord& r) {
  return std::vector<int>(r.variable, r.variable + r.size);
}

// What the search found, with what the reports say about the run.
struct HitRateResult {
  const LoadedData* loaded = nullptr;
  Priors priors;
  double cut = 0.0;
  std::vector<int> forced;
  int maxSize = 0;
  int threads = 1;
  std::uint64_t evaluated = 0;
  engines::hitrate::BestTables tables;
};

// f(rank, record) for the rows of each size's table, smallest size first,
// ranked within the size.
template <class F>
void forEachBySize(const engines::hitrate::BestTables& tables, F f) {
  for (std::size_t s = 1; s <= tables.sizeCount.size(); ++s) {
    int rank = 0;
    for (const engines::hitrate::SubsetRecord& r : tables.bySize)
      if (r.size == static_cast<int>(s)) f(++rank, r);
  }
}

double percentOf(const engines::hitrate::SubsetRecord& r, const GroupedData& d) {
  return 100.0 * r.total / static_cast<double>(d.recordCount());
}

std::string textReport(const HitRateResult& result, const HitRateRequest& request) {
  const GroupedData& d = result.loaded->data;
  std::string text = about::versionLine("predsel") +
                     ": leave-one-out hit rates of the two-group linear discriminant rule\n\n" +
                     dataSummary(*result.loaded);
  // Other tools take the priors from the group sizes unless told otherwise:
  // the report says which predsel took, where their users look.
  const std::string byDefault =
      result.priors.byDefault ? " (by default; R's lda and scikit-learn take them proportional: --priors proportional)"
                              : "";
  text += "Priors: " + result.priors.said + byDefault + ", " + printable(d.groupLabels[0]) + " " +
          shortest(result.priors.one) + ", " + printable(d.groupLabels[1]) + " " + shortest(result.priors.two) +
          "; a subject is assigned to " + printable(d.groupLabels[0]) + " when its score exceeds ln(" +
          shortest(result.priors.two) + " / " + shortest(result.priors.one) + ") = " + shortest(result.cut) + "\n";
  if (!result.forced.empty()) text += "Forced: " + namedVariables(d.variables, result.forced) + "\n";
  text += "Subsets evaluated: " + std::to_string(result.evaluated);
  if (result.maxSize > 0) text += " (at most " + std::to_string(result.maxSize) + " variables)";
  text += "\n";
  const std::vector<std::string> headings = {"rank",  "size",    d.groupLabels[0], d.groupLabels[1],
                                             "total", "percent", "variables"};
  const auto row = [&](int rank, const engines::hitrate::SubsetRecord& r) {
    return std::vector<std::string>{std::to_string(rank),
                                    std::to_string(r.size),
                                    std::to_string(r.hits[0]),
                                    std::to_string(r.hits[1]),
                                    std::to_string(r.total),
                                    fixedPoint(percentOf(r, d), 2),
                                    namedVariables(d.variables, numbersOf(r))};
  };
  text += "\nThe " + counted(result.tables.overall.size(), "subset") +
          " with the most hits (each subject classified by the rule of all the others)\n";
  TextTable overall(headings);
  int rank = 0;
  for (const engines::hitrate::SubsetRecord& r : result.tables.overall) overall.add(row(++rank, r));
  text += overall.render();
  text += "\nThe best " + counted(static_cast<std::size_t>(request.bestPerSize), "subset") + " of each size\n";
  TextTable bySize(headings);
  forEachBySize(result.tables, [&](int rank, const engines::hitrate::SubsetRecord& r) { bySize.add(row(rank, r)); });
  text += bySize.render();
  if (result.tables.leftOut.count > 0)
    text += "\nLeft out: " + counted(result.tables.leftOut.count, "subset") +
            " whose covariance matrix is singular (or singular without some subject), the first " +
            namedVariables(d.variables, numbersOf(result.tables.leftOut.first)) + "\n";
  return text;
}

std::string csvTable(const HitRateResult& result) {
  const GroupedData& d = result.loaded->data;
  std::string text = "table,rank,size,variables,hits_1,hits_2,total,percent\n";
  const auto line = [&](const char* table, int rank, const engines::hitrate::SubsetRecord& r) {
    text += std::string(table) + "," + std::to_string(rank) + "," + std::to_string(r.size) + "," +
            csvField(joinedNames(d.variables, numbersOf(r))) + "," + std::to_string(r.hits[0]) + "," +
            std::to_string(r.hits[1]) + "," + std::to_string(r.total) + "," + shortest(percentOf(r, d)) + "\n";
  };
  int rank = 0;
  for (const engines::hitrate::SubsetRecord& r : result.tables.overall) line("overall", ++rank, r);
  forEachBySize(result.tables, [&](int rank, const engines::hitrate::SubsetRecord& r) { line("size", rank, r); });
  return text;
}

std::string jsonDocument(const HitRateResult& result, const HitRateRequest& request) {
  const GroupedData& d = result.loaded->data;
  nlohmann::ordered_json doc = jsonDocumentHead("hitrate", dataJson(*result.loaded));
  doc["priors"] = {result.priors.one, result.priors.two};
  doc["cut"] = result.cut;
  doc["forced"] = namesJson(d.variables, result.forced);
  doc["max_size"] = result.maxSize == 0 ? static_cast<int>(d.variableCount()) : result.maxSize;
  doc["best"] = request.best;
  doc["best_per_size"] = request.bestPerSize;
  doc["subsets_evaluated"] = result.evaluated;
  doc["subsets_left_out"] = result.tables.leftOut.count;
  const auto entry = [&](int rank, const engines::hitrate::SubsetRecord& r) {
    nlohmann::ordered_json e;
    e["rank"] = rank;
    e["size"] = r.size;
    e["variables"] = namesJson(d.variables, numbersOf(r));
    e["hits"] = {r.hits[0], r.hits[1]};
    e["total"] = r.total;
    e["percent"] = percentOf(r, d);
    return e;
  };
  doc["overall"] = nlohmann::ordered_json::array();
  int rank = 0;
  for (const engines::hitrate::SubsetRecord& r : result.tables.overall) doc["overall"].push_back(entry(++rank, r));
  doc["by_size"] = nlohmann::ordered_json::array();
  forEachBySize(result.tables,
                [&](int rank, const engines::hitrate::SubsetRecord& r) { doc["by_size"].push_back(entry(rank, r)); });
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Each subject's leave-one-out score for one subset, in the order of the
// file, as the engine gives them.
std::vector<double> scoresOf(const HitRateResult& result, const engines::hitrate::HitRateData& prepared,
                             const std::vector<int>& subset) {
  const GroupedData& d = result.loaded->data;
  std::vector<double> scores(d.recordCount());
  auto workspace = std::make_unique<engines::hitrate::HitRateWorkspace>();
  int hits[2];
  if (engines::hitrate::evaluateSubset(prepared, *workspace, subset.data(), static_cast<int>(subset.size()), hits,
                                       scores.data()) == engines::hitrate::Evaluation::leftOut)
    throw CommandError::failed("the subset " + namedVariables(d.variables, subset) +
                               " has no scores: its covariance matrix is singular (or singular without some subject)");
  return scores;
}

// Each subject's score, and the class it gets.
std::string subjectScores(const HitRateResult& result, const std::vector<double>& scores) {
  const GroupedData& d = result.loaded->data;
  std::string text = "line,group,score,assigned,hit\n";
  for (std::size_t i = 0; i < d.recordCount(); ++i) {
    const double score = scores[i];
    const int assigned = score > result.cut ? 0 : 1;
    text += std::to_string(d.lines[i]) + "," + csvField(d.groupLabels[static_cast<std::size_t>(d.group[i])]) + "," +
            shortest(scores[i]) + "," + csvField(d.groupLabels[static_cast<std::size_t>(assigned)]) + "," +
            (assigned == d.group[i] ? "true" : "false") + "\n";
  }
  return text;
}

std::string settingsLine(const HitRateResult& result, const HitRateRequest& request) {
  const GroupedData& d = result.loaded->data;
  std::string line = "Leave-one-out hit rate, priors " + result.priors.said;
  if (result.priors.said != "equal")
    line += " (" + shortest(result.priors.one) + ", " + shortest(result.priors.two) + ")";
  line += "; " + counted(d.variableCount(), "predictor");
  if (!result.forced.empty()) line += ", forced " + joinedNames(d.variables, result.forced);
  if (result.maxSize > 0) line += ", at most " + std::to_string(result.maxSize) + " in a subset";
  return line + "; best " + std::to_string(request.best) + " overall, " + std::to_string(request.bestPerSize) +
         " of each size";
}

bool sameSubset(const engines::hitrate::SubsetRecord& a, const engines::hitrate::SubsetRecord& b) {
  std::vector<int> x = numbersOf(a), y = numbersOf(b);
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  return x == y;
}

// The grid's rows: the overall table's subsets, and after them the best of
// each size that is not among them, in order of hits; each size's best is
// marked as the best line's point.  Each is labelled with its size and its
// hits of all the subjects, "k=4: 554/569".
std::vector<SubsetRow> gridRows(const engines::hitrate::BestTables& tables, std::size_t subjects) {
  std::vector<const engines::hitrate::SubsetRecord*> bests;
  forEachBySize(tables, [&](int rank, const engines::hitrate::SubsetRecord& r) {
    if (rank == 1) bests.push_back(&r);
  });
  const auto rowOf = [&](const engines::hitrate::SubsetRecord& r, bool best) {
    return SubsetRow{rowLabel(r.size, std::to_string(r.total) + "/" + std::to_string(subjects)), numbersOf(r),
                     best ? RowMark::best : RowMark::none};
  };
  std::vector<SubsetRow> rows;
  std::vector<bool> shown(bests.size(), false);
  for (const engines::hitrate::SubsetRecord& r : tables.overall) {
    bool best = false;
    for (std::size_t k = 0; k < bests.size() && !best; ++k)
      if (!shown[k] && sameSubset(r, *bests[k])) shown[k] = best = true;
    rows.push_back(rowOf(r, best));
  }
  std::vector<const engines::hitrate::SubsetRecord*> rest;
  for (std::size_t k = 0; k < bests.size(); ++k)
    if (!shown[k]) rest.push_back(bests[k]);
  std::stable_sort(rest.begin(), rest.end(), [](const auto* a, const auto* b) { return a->total > b->total; });
  for (const engines::hitrate::SubsetRecord* r : rest) rows.push_back(rowOf(*r, true));
  return rows;
}

SearchPicture searchPicture(const HitRateResult& result, const HitRateRequest& request) {
  const GroupedData& d = result.loaded->data;
  SearchPicture picture;
  picture.title = {pictureDataLine(*result.loaded), settingsLine(result, request)};
  picture.criterion = "Hit rate (percent)";
  picture.bestName = "best subset of each size, both groups";
  picture.othersName = "other listed subsets";
  for (int g = 0; g < 2; ++g)
    picture.lines.push_back({d.groupLabels[static_cast<std::size_t>(g)] + " alone, same subset", {}, false});
  forEachBySize(result.tables, [&](int rank, const engines::hitrate::SubsetRecord& r) {
    const SizedValue point{r.size, percentOf(r, d)};
    if (rank > 1) {
      picture.others.push_back(point);
      return;
    }
    picture.best.push_back(point);
    for (std::size_t g = 0; g < 2; ++g)
      picture.lines[g].points.push_back({r.size, 100.0 * r.hits[g] / static_cast<double>(d.groupSizes[g])});
  });
  picture.variables = d.variables;
  picture.rowsTitle = "The most hits, and the best of each size";
  picture.rows = gridRows(result.tables, d.recordCount());
  return picture;
}

// `prefix` and the names joined into lines of at most `width` characters
// (a name longer than that alone on its line).
std::vector<std::string> wrappedNames(const std::string& prefix, const std::vector<std::string>& names,
                                      std::size_t width) {
  std::vector<std::string> lines{prefix};
  bool first = true;
  for (const std::string& name : names) {
    if (!lines.back().empty() && lines.back().size() + name.size() + 2 > width) {
      lines.back() += first ? "" : ",";
      while (lines.back().ends_with(' ')) lines.back().pop_back();
      lines.emplace_back();
    }
    lines.back() += (first || lines.back().empty() ? "" : ", ") + name;
    first = false;
  }
  return lines;
}

ScoresPicture scoresPicture(const HitRateResult& result, const HitRateRequest& request, const std::vector<int>& subset,
                            const std::vector<double>& scores) {
  const GroupedData& d = result.loaded->data;
  ScoresPicture picture;
  picture.title = {pictureDataLine(*result.loaded)};
  std::vector<std::string> names;
  for (int v : subset) names.push_back(d.variables[static_cast<std::size_t>(v - 1)]);
  for (const std::string& line : wrappedNames("Scores of " + counted(names.size(), "variable") + ": ", names, 95))
    picture.title.push_back(line);
  picture.title.push_back(settingsLine(result, request));
  for (std::size_t g = 0; g < 2; ++g) picture.labels[g] = d.groupLabels[g];
  picture.cut = result.cut;
  for (std::size_t i = 0; i < d.recordCount(); ++i) {
    const int group = d.group[i];
    picture.scores[group].push_back(scores[i]);
    if ((scores[i] > result.cut ? 0 : 1) == group) ++picture.hits[group];
  }
  return picture;
}

// The search on this process's threads alone.
class OnThisProcess : public HitRateSearchRunner {
 public:
  int processes() const override { return 1; }
  std::optional<engines::hitrate::BestTables> search(const engines::hitrate::HitRateData& data,
                                                     const engines::hitrate::HitRateSearchOptions& options,
                                                     const engines::hitrate::ProgressCallback& progress) override {
    return engines::hitrate::runHitRateSearch(data, options, progress);
  }
};

}  // namespace

int runHitRate(const HitRateRequest& request) {
  OnThisProcess runner;
  return runHitRate(request, runner);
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
  if (d.groupCount() != 2)
    throw CommandError::usage("the hit rate needs two groups, and " + predsel::quoted(d.groupColumn) + " has " +
                              std::to_string(d.groupCount()) + " (" + shortListing(d.groupLabels) +
                              "); choose two with --groups");
  for (std::size_t g = 0; g < 2; ++g)
    if (d.groupSizes[g] < 2)
      throw CommandError::failed("group " + predsel::quoted(d.groupLabels[g]) + " has " +
                                 counted(d.groupSizes[g], "record") +
                                 "; the hit rate needs at least two in each group, to classify each by the others");
  const int p = static_cast<int>(d.variableCount());
  HitRateResult result;
  result.loaded = &loaded;
  result.forced = variableNumbers(d.variables, request.forced, "--forced");
  std::sort(result.forced.begin(), result.forced.end());
  result.maxSize = request.maxSize;
  if (request.maxSize == 0 && p - static_cast<int>(result.forced.size()) > largestFullSearch)
    throw CommandError::usage(std::to_string(p) + " predictors give " +
                              std::to_string(engines::hitrate::SubsetSequence(p, result.forced).count()) +
                              " subsets, more than a full search can visit; choose at most " +
                              std::to_string(largestFullSearch) + " with --vars, or bound the size with --max-size");
  if (request.maxSize == 0 && p > engines::hitrate::maximumOrder)
    throw CommandError::usage("subsets of more than " + std::to_string(engines::hitrate::maximumOrder) +
                              " variables cannot be evaluated; bound the size with --max-size");
  // The subset to score is checked before the search, not after it.
  std::vector<int> scored = variableNumbers(d.variables, request.subjectsSubset, "--subjects-subset");
  std::sort(scored.begin(), scored.end());
  if (static_cast<int>(scored.size()) > engines::hitrate::maximumOrder)
    throw CommandError::usage("--subjects-subset: a subset of more than " +
                              std::to_string(engines::hitrate::maximumOrder) + " variables cannot be evaluated");
  {
    // The overall table and each size's table hold at most what they are
    // asked for, or every subset there is.
    const int free = p - static_cast<int>(result.forced.size());
    const int largest = request.maxSize == 0 ? p : std::min(request.maxSize, p);
    std::uint64_t listed = 0, all = 0;
    for (int s = std::max<int>(1, static_cast<int>(result.forced.size())); s <= largest; ++s) {
      const std::uint64_t ofSize =
          subsetsOfSize(free, s - static_cast<int>(result.forced.size()), mostListedSubsets + 1);
      all += ofSize;
      listed += std::min<std::uint64_t>(ofSize, static_cast<std::uint64_t>(request.bestPerSize));
    }
    listed += std::min<std::uint64_t>(all, static_cast<std::uint64_t>(request.best));
    checkListedSubsets(listed, "--best " + std::to_string(request.best) + " and --best-per-size " +
                                   std::to_string(request.bestPerSize));
  }
  result.priors = priorsOf(request.priors, d);
  result.cut = std::log(result.priors.two / result.priors.one);
  result.threads = threadsOf(request.threads);

  // The statistics and the subjects, in the order of the file.
  engines::hitrate::TwoGroupStatistics statistics(p);
  engines::hitrate::TwoGroupSubjects subjects(p);
  for (std::size_t i = 0; i < d.recordCount(); ++i) {
    engines::hitrate::addToSums(statistics, d.record(i), d.group[i] + 1);
    subjects.add(d.record(i), d.group[i] + 1);
  }
  for (int v = 1; v <= p; ++v) {
    const std::string& name = d.variables[static_cast<std::size_t>(v - 1)];
    const double squares = engines::hitrate::withinSquares(statistics, v);
    if (!std::isfinite(squares)) throw tooLargeToSquare(name);
    if (squaresUnderflow(squares, statistics.varies[static_cast<std::size_t>(v - 1)] != 0))
      throw tooSmallToSquare(name);
  }
  engines::hitrate::computeGroupStatistics(statistics);
  writeNotices(dependenceNotices(dependentVariables(statistics, d), d.variables,
                                 {"every subset that holds it is left out, its covariance matrix singular",
                                  "every subset that holds it is left out, its covariance matrix singular",
                                  "every subset that holds all of them is left out"}));
  auto prepared = std::make_unique<engines::hitrate::HitRateData>();
  engines::hitrate::prepareHitRate(*prepared, statistics, subjects, result.cut);

  engines::hitrate::HitRateSearchOptions options;
  options.bestTotal = request.best;
  options.bestPerSize = request.bestPerSize;
  options.forced = result.forced;
  options.maxSize = request.maxSize;
  options.threads = result.threads;
  const std::uint64_t count = engines::hitrate::SubsetSequence(p, result.forced, request.maxSize).count();
  // About 3 microseconds a subset plus 0.6 nanoseconds for every subject
  // and square of the subset's size, on one core of the machine it was
  // measured on; several threads share it at about 80 % each.
  const double averageSize = request.maxSize > 0 ? std::min(request.maxSize, p) * 0.75 : p / 2.0;
  const double squareSize = averageSize * averageSize + averageSize / 2;
  if (!request.output.quiet)
    announceLongSearch(count, "subsets",
                       static_cast<double>(count) *
                           (3e-6 + 0.6e-9 * static_cast<double>(d.recordCount()) * squareSize) /
                           ((result.threads > 1 ? 0.8 * result.threads : 1.0) * runner.processes()));
  runner.describeSearch(searchChecksum(request), dataChecksum(d));
  ProgressBar bar(!request.output.quiet, "hitrate");
  std::optional<engines::hitrate::BestTables> tables =
      runner.search(*prepared, options, [&](const engines::hitrate::SearchProgress& progress) {
        bar.update(static_cast<double>(progress.evaluated) /
                   static_cast<double>(std::max<std::uint64_t>(progress.total, 1)));
      });
  bar.finish();
  if (!tables) return 0;  // another process reports
  result.tables = std::move(*tables);
  result.evaluated = count;
  // Each size's rows in order of total hits, as the classic program orders
  // its table before printing it.
  engines::hitrate::sortByTotal(result.tables.bySize.data(), static_cast<int>(result.tables.bySize.size()));

  std::vector<OutputTarget> targets = {{request.output.report, textReport(result, request)}};
  if (!request.output.csv.empty()) targets.push_back({request.output.csv, csvTable(result)});
  if (!request.output.json.empty()) targets.push_back({request.output.json, jsonDocument(result, request)});
  if (!request.output.plot.empty())
    targets.push_back(
        {request.output.plot, renderSearchPicture(searchPicture(result, request), plotFormat, request.output.picture)});
  if (!request.subjects.empty() || !request.plotScores.empty()) {
    std::vector<int> subset = scored;
    if (subset.empty()) {
      if (result.tables.overall.empty()) throw CommandError::failed("no subset to score: none was listed");
      subset = numbersOf(result.tables.overall.front());
    }
    const std::vector<double> scores = scoresOf(result, *prepared, subset);
    if (!request.subjects.empty()) targets.push_back({request.subjects, subjectScores(result, scores)});
    if (!request.plotScores.empty())
      targets.push_back({request.plotScores, renderScoresPicture(scoresPicture(result, request, subset, scores),
                                                                 *scoresFormat, request.output.picture)});
  }
  writeOutputs(targets, request.output.force);
  return 0;
}

}  // namespace predsel
