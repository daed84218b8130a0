/*
 * Runs the allsubsets subcommand from a parsed request to its written outputs. runAllSubsets
 * checks the options, loads the data and settles the plan before it starts the search, so that a
 * usage error comes before the long work. Data, result and optional validation are then gathered
 * in one Rendered record, from which the report, the CSV table, the JSON document and the picture
 * are each made as a string. writeOutputs receives these strings together at the end.
 */
#include "predsel/commands/allsubsets_command.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "about/about.h"
#include "engines/allsubsets/all_subsets.h"
#include "engines/bound/bound.h"
#include "engines/sscp/sscp.h"
#include "predsel/command_error.h"
#include "predsel/commands/allsubsets_json.h"
#include "predsel/commands/allsubsets_search.h"
#include "predsel/commands/allsubsets_validation.h"
#include "predsel/commands/command_support.h"
#include "predsel/commands/group_priors.h"
#include "predsel/commands/printed_digits.h"
#include "predsel/commands/sscp_of_data.h"
#include "predsel/commands/validation_report.h"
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

// The result with the data it was found on, as the outputs name it.
struct Rendered {
  // The record owns nothing: what it points or refers to are locals of runAllSubsets, which must
  // outlive it. The renderers use loaded without a test, so it must be set; a null validation
  // means that none was asked for.
  const LoadedData* loaded = nullptr;
  const AllSubsetsResult& found;
  const SelectionValidation* validation = nullptr;  // with --validate
};

// U of a listed subset with the digits that hold.
std::string heldRatio(const Rendered& r, double u, std::uint64_t code) {
  // The rounding error of lambda is estimated from the subset's size and from the traces computed
  // on its rows and columns of W and T. Nearly dependent variables make that error larger, and
  // heldDigits then has fewer digits to show. Both matrices are stored p by p in one array, hence
  // p.
  const std::vector<int> members = membersOf(code);
  const int p = static_cast<int>(r.loaded->data.variableCount());
  return heldDigits(u,
                    lambdaError(static_cast<int>(members.size()), unitInverseTrace(r.found.within.data(), p, members),
                                unitInverseTrace(r.found.total.data(), p, members)));
}

std::string textReport(const Rendered& r) {
  const GroupedData& d = r.loaded->data;
  const AllSubsetsPlan& plan = r.found.plan;
  std::string text = about::versionLine("predsel") +
                     ": Wilks' lambda (the U ratio) of all subsets, the best of each size\n\n" + dataSummary(*r.loaded);
  if (!plan.forced.empty()) text += "Forced: " + namedVariables(d.variables, plan.forced) + "\n";
  text += "Sizes: " + std::to_string(plan.minSize) + " to " + std::to_string(plan.maxSize) + "\n";
  // How many subsets the bound evaluates depends on how its threads shared
  // the work; only its lists are the same on any number of threads.
  text += plan.bound ? "Method: branch and bound (the lists of a visit of every subset, without the visit)\n"
                     : "Method: exhaustive, " + std::to_string(r.found.evaluated) + " subsets evaluated\n";
  for (int s = plan.minSize; s <= plan.maxSize; ++s) {
    // bySize starts at index 0 for subsets of one variable, so size 3 is at index 2. The ranking
    // must have an entry for each size up to maxSize, even an empty one.
    const auto& list = r.found.ranking.bySize[static_cast<std::size_t>(s - 1)];
    // A size has no list when each of its subsets holds linearly dependent variables. It still
    // gets a line, so that no size of the announced range goes missing.
    if (list.empty()) {
      text += "\nSize " + std::to_string(s) + ": no subset of this size has a lambda below 1\n";
      continue;
    }
    text += "\nSize " + std::to_string(s) + ": the " + counted(list.size(), "subset") + " of smallest lambda\n";
    TextTable table({"rank", "lambda", "variables"});
    int rank = 0;
    // The lists come from the ranking with the smallest lambda first, so the rank is simply the
    // position in the list.
    for (const auto& e : list)
      table.add({std::to_string(++rank), heldRatio(r, e.u, e.code), namedVariables(d.variables, membersOf(e.code))});
    text += table.render();
  }
  // Shared by the two paragraphs below, of which at most one is printed, as they need opposite
  // values of plan.bound.
  const auto listSets = [&] {
    std::string lines;
    for (const engines::allsubsets::DependentSet& set : r.found.ranking.dependentSets)
      lines += "  " + std::string(set.inTotalToo ? "in total too: " : "within groups: ") +
               namedVariables(d.variables, membersOf(set.code)) + "\n";
    if (r.found.ranking.moreDependentSets) lines += "  and further sets not listed\n";
    return lines;
  };
  // Only an exhaustive visit meets the subsets without a lambda and can count them. The bound
  // removes the dependent sets from its search, so its paragraph names the sets and gives no
  // count.
  if (!plan.bound && r.found.ranking.withoutRatio > 0) {
    text += "\nNo lambda for " + counted(r.found.ranking.withoutRatio, "subset") +
            ": each holds one of these sets, whose variables are linearly dependent within groups (lambda would be "
            "0) or in total too (lambda undefined):\n" +
            listSets();
  }
  if (plan.bound && !r.found.ranking.dependentSets.empty())
    text +=
        "\nLinearly dependent variables: these sets were left out of the search, with every subset holding them "
        "(within groups, lambda would be 0; in total too, undefined):\n" +
        listSets();
  if (r.validation) text += validationText(*r.validation, d.variables);
  return text;
}

std::string csvTable(const Rendered& r) {
  const GroupedData& d = r.loaded->data;
  const AllSubsetsPlan& plan = r.found.plan;
  // The validation columns are added to the header only with a validation, and the size rows then
  // need empty fields in them to stay as wide as the header.
  const std::string extra = r.validation ? emptyValidationFields() : "";
  std::string text = "table,rank,size,variables,u_ratio" + (r.validation ? validationCsvColumns() : "") + "\n";
  for (int s = plan.minSize; s <= plan.maxSize; ++s) {
    int rank = 0;
    // Unlike the text report, the table gives lambda without cutting it to the digits that hold,
    // so that another program gets the computed value.
    for (const auto& e : r.found.ranking.bySize[static_cast<std::size_t>(s - 1)])
      text += "size," + std::to_string(++rank) + "," + std::to_string(s) + "," +
              csvField(joinedNames(d.variables, membersOf(e.code))) + "," + shortest(e.u) + extra + "\n";
  }
  if (r.validation) text += validationCsvRows(*r.validation, d.variables, 1);
  return text;
}

std::string jsonDocument(const Rendered& r) {
  nlohmann::ordered_json doc = jsonDocumentHead("allsubsets", dataJson(*r.loaded));
  const nlohmann::ordered_json results = allSubsetsResultJson(r.found);
  // Copies the results key by key behind the head of the document. Both are ordered, so the keys
  // keep the order in which they were set, and a key already in the head would be overwritten.
  for (auto it = results.begin(); it != results.end(); ++it) doc[it.key()] = *it;
  if (r.validation) doc["validation"] = validationJson(*r.validation, r.loaded->data.variables);
  // Names read from a data file may hold bytes that are not UTF-8. The replace handler writes a
  // substitute character for them, where the default handler would throw.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

SearchPicture searchPicture(const Rendered& r, const AllSubsetsRequest& request) {
  const GroupedData& d = r.loaded->data;
  const AllSubsetsPlan& plan = r.found.plan;
  SearchPicture picture;
  std::string settings = std::string("Wilks' lambda of all subsets, ") +
                         (plan.bound ? "by branch and bound" : "exhaustive") + "; sizes " +
                         std::to_string(plan.minSize) + " to " + std::to_string(plan.maxSize);
  if (!plan.forced.empty()) settings += ", forced " + joinedNames(d.variables, plan.forced);
  settings += "; best " + std::to_string(request.best) + " of each size";
  picture.title = {pictureDataLine(*r.loaded), settings};
  picture.criterion = "U ratio (Wilks' lambda)";
  // A small lambda means that little of the total variation lies within the groups, so the lowest
  // points are the good ones.
  picture.largerIsBetter = false;
  picture.bestName = "best subset of each size";
  picture.othersName = "other listed subsets";
  std::vector<std::pair<double, std::uint64_t>> best;
  for (int s = plan.minSize; s <= plan.maxSize; ++s) {
    const auto& list = r.found.ranking.bySize[static_cast<std::size_t>(s - 1)];
    // The first of each list goes to the best series and the rest to the others, each as a point
    // of size and lambda.
    for (std::size_t k = 0; k < list.size(); ++k) (k == 0 ? picture.best : picture.others).push_back({s, list[k].u});
    if (!list.empty()) best.push_back({list.front().u, list.front().code});
  }
  picture.variables = d.variables;
  picture.rowsTitle = "The best subset of each size";
  // Rows go from the smallest lambda up. The pairs were added by increasing size and the sort is
  // stable, so of two equal values the smaller subset comes first: 0.30 at size 2 and 0.21 at
  // sizes 3 and 4 give the order 3, 4, 2.
  std::stable_sort(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [u, code] : best) {
    const std::vector<int> members = membersOf(code);
    picture.rows.push_back(
        {rowLabel(static_cast<int>(members.size()), "U " + significant(u, 4)), members, RowMark::best});
  }
  return picture;
}

// Takes over only what the search itself needs. The forced variables are still names here;
// planAllSubsets turns them into numbers.
AllSubsetsOptions allSubsetsOptions(const AllSubsetsRequest& request) {
  AllSubsetsOptions options;
  options.best = request.best;
  options.minSize = request.minSize;
  options.maxSize = request.maxSize;
  options.forced = request.forced;
  options.method = request.method;
  options.threads = request.threads;
  return options;
}

}  // namespace

int runAllSubsets(const AllSubsetsRequest& request) {
  // Done before loading, so that an unusable output or picture option does not cost the reading of
  // a large file.
  checkOutputs(request.output, {}, {request.data.file});
  checkPictureOptions(request.output.picture, {{request.output.plot, "--plot", searchPage}});
  const LoadedData loaded = loadData(request.data);
  writeNotices(dataNotices(loaded.data));
  const SearchData data = searchDataOf(loaded.data);
  const AllSubsetsPlan plan = planAllSubsets(data, allSubsetsOptions(request), writeNotices);
  // The folds and the rule's priors are checked before the search.
  std::optional<engines::validation::FoldPlan> folds;
  // Set together with folds or not at all, which is why the later test of folds is enough before
  // *priors is read.
  std::optional<GroupPriors> priors;
  if (request.validation.folds > 0) {
    folds = foldPlanOf({request.validation.folds, request.validation.repeats, request.validation.seed}, loaded.data);
    priors = groupPriorsOf(request.priors.empty() ? "equal" : request.priors, loaded.data.groupCount());
  }
  ProgressBar bar(!request.output.quiet, "allsubsets");
  // A total of 0 counts as complete, which avoids a division by zero; 50 of 200 gives 0.25.
  const auto progress = [&](std::size_t done, std::size_t total) { bar.update(total ? double(done) / total : 1.0); };
  // The visits and seconds in the plan describe an exhaustive visit, so nothing is announced for
  // the bound. The cast holds because planning refuses an exhaustive visit of more than 2 to the
  // 32 subsets.
  if (!plan.bound && !request.output.quiet)
    announceLongSearch(static_cast<std::uint64_t>(plan.visits), "subsets", plan.exhaustiveSeconds);
  const AllSubsetsResult found = searchAllSubsets(data, plan, progress);
  // The first bar is ended before a validation opens its own.
  bar.finish();
  std::optional<SelectionValidation> validation;
  if (folds) {
    ProgressBar validationBar(!request.output.quiet, "validation");
    validation =
        validateByLambda(loaded.data, found, *priors, *folds, [&](double done) { validationBar.update(done); });
  }
  // found and loaded are referred to, not copied, and the pointer to the validation stays null
  // without folds.
  const Rendered result{&loaded, found, validation ? &*validation : nullptr};

  // The report is always rendered, the other outputs only when a file is named for them.
  std::vector<OutputTarget> targets = {{request.output.report, textReport(result)}};
  if (!request.output.csv.empty()) targets.push_back({request.output.csv, csvTable(result)});
  if (!request.output.json.empty()) targets.push_back({request.output.json, jsonDocument(result)});
  if (!request.output.plot.empty())
    targets.push_back({request.output.plot,
                       renderSearchPicture(searchPicture(result, request),
                                           pictureFormatOf(request.output.plot, "--plot"), request.output.picture)});
  // All the strings exist by now, so an exception while rendering leaves no output file written.
  writeOutputs(targets, request.output.force);
  return 0;
}

}  // namespace predsel
