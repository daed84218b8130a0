#include "predsel/commands/allsubsets_command.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "about/about.h"
#include "engines/allsubsets/all_subsets.h"
#include "engines/bound/bound.h"
#include "engines/sscp/sscp.h"
#include "predsel/command_error.h"
#include "predsel/commands/command_support.h"
#include "predsel/commands/printed_digits.h"
#include "predsel/commands/sscp_of_data.h"
#include "predsel/input/column_names.h"
#include "predsel/input/data_loading.h"
#include "predsel/input/data_notices.h"
#include "predsel/output/notices.h"
#include "predsel/output/output_file.h"
#include "predsel/output/progress_bar.h"
#include "predsel/output/text_table.h"
#include "predsel/pictures/plot_search.h"

namespace predsel {

namespace {

// The most subsets an exhaustive visit is asked to make (about a minute and
// a half on one core).
constexpr double largestVisit = 0x1p32;

// Subsets of the free variables up to the size left after the forced ones.
double subsetsToVisit(int free, int freeSize) {
  double total = 0, choose = 1;
  for (int k = 0; k <= std::min(free, freeSize); ++k) {
    if (k > 0) choose = choose * (free - k + 1) / k;
    total += choose;
  }
  return total - 1;
}

struct AllSubsetsResult {
  const LoadedData* loaded = nullptr;
  std::vector<int> forced;
  int minSize = 1;
  int maxSize = 0;
  bool bound = false;
  std::uint64_t evaluated = 0;  // subsets whose ratio was computed
  engines::allsubsets::Ranking<double> ranking;
  std::vector<double> within, total;  // W and T, p by p, column-major
};

// U of a listed subset with the digits that hold.
std::string heldRatio(const AllSubsetsResult& r, double u, std::uint64_t code) {
  const std::vector<int> members = membersOf(code);
  const int p = static_cast<int>(r.loaded->data.variableCount());
  return heldDigits(u, lambdaError(static_cast<int>(members.size()), unitInverseTrace(r.within.data(), p, members),
                                   unitInverseTrace(r.total.data(), p, members)));
}

std::string textReport(const AllSubsetsResult& r) {
  const GroupedData& d = r.loaded->data;
  std::string text = about::versionLine("predsel") +
                     ": Wilks' lambda (the U ratio) of all subsets, the best of each size\n\n" + dataSummary(*r.loaded);
  if (!r.forced.empty()) text += "Forced: " + namedVariables(d.variables, r.forced) + "\n";
  text += "Sizes: " + std::to_string(r.minSize) + " to " + std::to_string(r.maxSize) + "\n";
  // How many subsets the bound evaluates depends on how its threads shared
  // the work; only its lists are the same on any number of threads.
  text += r.bound ? "Method: branch and bound (the lists of a visit of every subset, without the visit)\n"
                  : "Method: exhaustive, " + std::to_string(r.evaluated) + " subsets evaluated\n";
  for (int s = r.minSize; s <= r.maxSize; ++s) {
    const auto& list = r.ranking.bySize[static_cast<std::size_t>(s - 1)];
    if (list.empty()) {
      text += "\nSize " + std::to_string(s) + ": no subset of this size has a lambda below 1\n";
      continue;
    }
    text += "\nSize " + std::to_string(s) + ": the " + counted(list.size(), "subset") + " of smallest lambda\n";
    TextTable table({"rank", "lambda", "variables"});
    int rank = 0;
    for (const auto& e : list)
      table.add({std::to_string(++rank), heldRatio(r, e.u, e.code), namedVariables(d.variables, membersOf(e.code))});
    text += table.render();
  }
  const auto listSets = [&] {
    std::string lines;
    for (const engines::allsubsets::DependentSet& set : r.ranking.dependentSets)
      lines += "  " + std::string(set.inTotalToo ? "in total too: " : "within groups: ") +
               namedVariables(d.variables, membersOf(set.code)) + "\n";
    if (r.ranking.moreDependentSets) lines += "  and further sets not listed\n";
    return lines;
  };
  if (!r.bound && r.ranking.withoutRatio > 0) {
    text += "\nNo lambda for " + counted(r.ranking.withoutRatio, "subset") +
            ": each holds one of these sets, whose variables are linearly dependent within groups (lambda would be "
            "0) or in total too (lambda undefined):\n" +
            listSets();
  }
  if (r.bound && !r.ranking.dependentSets.empty())
    text +=
        "\nLinearly dependent variables: these sets were left out of the search, with every subset holding them "
        "(within groups, lambda would be 0; in total too, undefined):\n" +
        listSets();
  return text;
}

std::string csvTable(const AllSubsetsResult& r) {
  const GroupedData& d = r.loaded->data;
  std::string text = "table,rank,size,variables,u_ratio\n";
  for (int s = r.minSize; s <= r.maxSize; ++s) {
    int rank = 0;
    for (const auto& e : r.ranking.bySize[static_cast<std::size_t>(s - 1)])
      text += "size," + std::to_string(++rank) + "," + std::to_string(s) + "," +
              csvField(joinedNames(d.variables, membersOf(e.code))) + "," + shortest(e.u) + "\n";
  }
  return text;
}

std::string jsonDocument(const AllSubsetsResult& r, const AllSubsetsRequest& request) {
  const GroupedData& d = r.loaded->data;
  nlohmann::ordered_json doc = jsonDocumentHead("allsubsets", dataJson(*r.loaded));
  doc["forced"] = namesJson(d.variables, r.forced);
  doc["min_size"] = r.minSize;
  doc["max_size"] = r.maxSize;
  doc["best"] = request.best;
  doc["method"] = r.bound ? "branch and bound" : "exhaustive";
  if (!r.bound) doc["subsets_evaluated"] = r.evaluated;
  if (!r.bound) doc["subsets_without_ratio"] = r.ranking.withoutRatio;
  nlohmann::ordered_json sets = nlohmann::ordered_json::array();
  for (const engines::allsubsets::DependentSet& set : r.ranking.dependentSets)
    sets.push_back({{"variables", namesJson(d.variables, membersOf(set.code))},
                    {"dependent", set.inTotalToo ? "in total too" : "within groups"}});
  doc["dependent_sets"] = sets;
  doc["subsets"] = nlohmann::ordered_json::array();
  for (int s = r.minSize; s <= r.maxSize; ++s) {
    int rank = 0;
    for (const auto& e : r.ranking.bySize[static_cast<std::size_t>(s - 1)])
      doc["subsets"].push_back({{"table", "size"},
                                {"rank", ++rank},
                                {"size", s},
                                {"variables", namesJson(d.variables, membersOf(e.code))},
                                {"u_ratio", e.u}});
  }
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

SearchPicture searchPicture(const AllSubsetsResult& r, const AllSubsetsRequest& request) {
  const GroupedData& d = r.loaded->data;
  SearchPicture picture;
  std::string settings = std::string("Wilks' lambda of all subsets, ") +
                         (r.bound ? "by branch and bound" : "exhaustive") + "; sizes " + std::to_string(r.minSize) +
                         " to " + std::to_string(r.maxSize);
  if (!r.forced.empty()) settings += ", forced " + joinedNames(d.variables, r.forced);
  settings += "; best " + std::to_string(request.best) + " of each size";
  picture.title = {pictureDataLine(*r.loaded), settings};
  picture.criterion = "U ratio (Wilks' lambda)";
  picture.largerIsBetter = false;
  picture.bestName = "best subset of each size";
  picture.othersName = "other listed subsets";
  std::vector<std::pair<double, std::uint64_t>> best;
  for (int s = r.minSize; s <= r.maxSize; ++s) {
    const auto& list = r.ranking.bySize[static_cast<std::size_t>(s - 1)];
    for (std::size_t k = 0; k < list.size(); ++k) (k == 0 ? picture.best : picture.others).push_back({s, list[k].u});
    if (!list.empty()) best.push_back({list.front().u, list.front().code});
  }
  picture.variables = d.variables;
  picture.rowsTitle = "The best subset of each size";
  std::stable_sort(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [u, code] : best) {
    const std::vector<int> members = membersOf(code);
    picture.rows.push_back(
        {rowLabel(static_cast<int>(members.size()), "U " + significant(u, 4)), members, RowMark::best});
  }
  return picture;
}

}  // namespace

int runAllSubsets(const AllSubsetsRequest& request) {
  checkOutputs(request.output, {}, {request.data.file});
  checkPictureOptions(request.output.picture, {{request.output.plot, "--plot", searchPage}});
  const LoadedData loaded = loadData(request.data);
  const GroupedData& d = loaded.data;
  writeNotices(dataNotices(d));
  if (d.groupCount() < 2)
    throw CommandError::usage("Wilks' lambda needs at least two groups, and " + predsel::quoted(d.groupColumn) +
                              " has " + std::to_string(d.groupCount()) + " (" + shortListing(d.groupLabels) + ")");
  writeNotices(singleRecordGroups(searchDataOf(d)));
  const int p = static_cast<int>(d.variableCount());
  if (p > engines::allsubsets::largestRanking)
    throw CommandError::usage("at most " + std::to_string(engines::allsubsets::largestRanking) + " predictors, and " +
                              std::to_string(p) + " are chosen; see --vars");
  AllSubsetsResult result;
  result.loaded = &loaded;
  result.forced = variableNumbers(d.variables, request.forced, "--forced");
  std::sort(result.forced.begin(), result.forced.end());
  result.maxSize = request.maxSize == 0 ? p : std::min(request.maxSize, p);
  if (static_cast<int>(result.forced.size()) > result.maxSize)
    throw CommandError::usage("more forced variables than --max-size allows");
  result.minSize = std::max(request.minSize, static_cast<int>(result.forced.size()));
  if (result.minSize > result.maxSize)
    throw CommandError::usage("--min-size " + std::to_string(request.minSize) + " is above the largest size, " +
                              std::to_string(result.maxSize));

  std::uint64_t listed = 0;
  for (int s = result.minSize; s <= result.maxSize; ++s)
    listed += subsetsOfSize(p - static_cast<int>(result.forced.size()), s - static_cast<int>(result.forced.size()),
                            static_cast<std::uint64_t>(request.best));
  checkListedSubsets(listed, "--best " + std::to_string(request.best));

  const engines::sscp::SscpMatrices matrices = sscpOf(d);
  result.within.resize(static_cast<std::size_t>(p) * p);
  result.total.resize(static_cast<std::size_t>(p) * p);
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= p; ++i) {
      result.within[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * p] = matrices.within(i, j);
      result.total[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * p] = matrices.total(i, j);
    }
  engines::allsubsets::RankingOptions options;
  options.bestPerSize = request.best;
  options.minSize = result.minSize;
  options.maxSize = result.maxSize;
  for (int v : result.forced) options.forced |= std::uint64_t{1} << (v - 1);
  options.dependenceTolerance = dependenceTolerance;
  options.threads = threadsOf(request.threads);

  const int free = p - static_cast<int>(result.forced.size());
  const double visits = subsetsToVisit(free, result.maxSize - static_cast<int>(result.forced.size()));
  // About 20 nanoseconds a visit on one core: the exhaustive visit while it
  // takes at most a second or so, the bound beyond.
  const double exhaustiveSeconds = visits * 20e-9 / options.threads;
  const bool bound = request.method == "bound" || (request.method == "auto" && exhaustiveSeconds > 1.0);
  if (!bound && visits > largestVisit)
    throw CommandError::usage("an exhaustive visit of " + std::to_string(static_cast<unsigned long long>(visits)) +
                              " subsets is too long; use --method bound, bound the size with --max-size, or choose "
                              "fewer with --vars");
  ProgressBar bar(!request.output.quiet, "allsubsets");
  const auto progress = [&](std::size_t done, std::size_t total) { bar.update(total ? double(done) / total : 1.0); };
  if (bound) {
    result.bound = true;
    result.ranking = engines::bound::rankByBound(matrices, options, progress);
  } else {
    if (!request.output.quiet) announceLongSearch(static_cast<std::uint64_t>(visits), "subsets", exhaustiveSeconds);
    result.ranking = engines::allsubsets::rankAllSubsets<double>(matrices, options, progress);
    result.evaluated = result.ranking.visited;
  }
  bar.finish();

  std::vector<OutputTarget> targets = {{request.output.report, textReport(result)}};
  if (!request.output.csv.empty()) targets.push_back({request.output.csv, csvTable(result)});
  if (!request.output.json.empty()) targets.push_back({request.output.json, jsonDocument(result, request)});
  if (!request.output.plot.empty())
    targets.push_back({request.output.plot,
                       renderSearchPicture(searchPicture(result, request),
                                           pictureFormatOf(request.output.plot, "--plot"), request.output.picture)});
  writeOutputs(targets, request.output.force);
  return 0;
}

}  // namespace predsel
