/*
 * Renders one search result as a text report, as CSV and as JSON, each returned as a whole string
 * for the caller to write. All three go through the overall table first, numbering the ranks by
 * position, and then through the tables by size, where forEachBySize supplies the rank. Hits and
 * priors stand in the order of the data's group labels throughout, and the columns rely on that.
 * The two-group cut is computed in one place, so that the text, the JSON and the scores picture
 * give the same value.
 */
#include "predsel/commands/hitrate_report.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "about/about.h"
#include "predsel/command_error.h"
#include "predsel/commands/command_support.h"
#include "predsel/output/text_table.h"

namespace predsel {

namespace {

using engines::hitrate_groups::SubsetHits;

// Two groups have a wording of their own because their rule comes down to one score and one cut,
// which priorsLine then spells out.
std::string ruleWords(const HitRateResult& result) {
  if (result.groups == 2) return "the two-group linear discriminant rule";
  return "the linear discriminant rule for " + std::to_string(result.groups) + " groups";
}

// Each group's prior after its label: "setosa 0.5, versicolor 0.5".
std::string labelledPriors(const HitRateResult& result, const GroupedData& d) {
  std::string text;
  for (std::size_t g = 0; g < result.priors.size(); ++g)
    text += (g == 0 ? "" : ", ") + printable(d.groupLabels[g]) + " " + shortest(result.priors[g]);
  return text;
}

// States the priors and the rule of assignment they lead to. For two groups that is a cut on the
// score, for more a comparison of one value per group.
std::string priorsLine(const HitRateResult& result, const HitRateWording& wording) {
  const GroupedData& d = wording.loaded->data;
  // Other tools take the priors from the group sizes unless told otherwise:
  // the report says which predsel took, where their users look.
  const std::string byDefault =
      wording.priorsByDefault ? " (by default; R's lda and scikit-learn take them proportional: --priors proportional)"
                              : "";
  std::string line = "Priors: " + wording.priorsSaid + byDefault + ", " + labelledPriors(result, d) + "; ";
  // The first group is the one above the cut, hence the second prior over the first, as in
  // twoGroupCut.
  if (result.groups == 2)
    return line + "a subject is assigned to " + printable(d.groupLabels[0]) + " when its score exceeds ln(" +
           shortest(result.priors[1]) + " / " + shortest(result.priors[0]) + ") = " + shortest(twoGroupCut(result)) +
           "\n";
  return line +
         "a subject is assigned to the group of the largest ln(prior) - D^2 / 2, D its Mahalanobis distance from the "
         "group's mean, both without it; a tie goes to the later group\n";
}

// The order here must match tableRow cell by cell: rank, size, one column per group, then total,
// percent and variables.
std::vector<std::string> tableHeadings(const GroupedData& d) {
  std::vector<std::string> headings = {"rank", "size"};
  for (const std::string& label : d.groupLabels) headings.push_back(label);
  for (const char* word : {"total", "percent", "variables"}) headings.push_back(word);
  return headings;
}

// The rank comes from the caller, because a subset's place in the overall table differs from its
// place within its size.
std::vector<std::string> tableRow(const HitRateResult& result, const GroupedData& d, int rank, const SubsetHits& r) {
  std::vector<std::string> row = {std::to_string(rank), std::to_string(r.variables.size())};
  for (int hits : r.hits) row.push_back(std::to_string(hits));
  row.push_back(std::to_string(r.total));
  row.push_back(fixedPoint(result.percentOf(r), 2));
  row.push_back(namedVariables(d.variables, r.variables));
  return row;
}

}  // namespace

double twoGroupCut(const HitRateResult& result) { return std::log(result.priors[1] / result.priors[0]); }

std::string hitRateText(const HitRateResult& result, const HitRateWording& wording) {
  const GroupedData& d = wording.loaded->data;
  std::string text = about::versionLine("predsel") + ": leave-one-out hit rates of " + ruleWords(result) + "\n\n" +
                     dataSummary(*wording.loaded);
  text += priorsLine(result, wording);
  if (!result.forced.empty()) text += "Forced: " + namedVariables(d.variables, result.forced) + "\n";
  text += "Subsets evaluated: " + std::to_string(result.evaluated);
  if (result.maxSize > 0) text += " (at most " + std::to_string(result.maxSize) + " variables)";
  text += "\n";
  const std::vector<std::string> headings = tableHeadings(d);
  // This heading counts the subsets really listed, which may be fewer than --best asked for.
  text += "\nThe " + counted(result.overall.size(), "subset") +
          " with the most hits (each subject classified by the rule of all the others)\n";
  TextTable overall(headings);
  int rank = 0;
  for (const SubsetHits& r : result.overall) overall.add(tableRow(result, d, ++rank, r));
  text += overall.render();
  // Here the number asked for stands instead, since the sizes differ: the full set of variables,
  // for one, is the only subset of its size.
  text += "\nThe best " + counted(static_cast<std::size_t>(result.bestPerSize), "subset") + " of each size\n";
  TextTable bySize(headings);
  // The lambda's rank is the one within the size and hides the running overall rank outside.
  forEachBySize(result, [&](int rank, const SubsetHits& r) { bySize.add(tableRow(result, d, rank, r)); });
  text += bySize.render();
  // The first subset left out is named only when there is one.
  if (result.leftOut.count > 0)
    text += "\nLeft out: " + counted(result.leftOut.count, "subset") +
            " whose covariance matrix is singular (or singular without some subject), the first " +
            namedVariables(d.variables, result.leftOut.first) + "\n";
  return text;
}

std::string hitRateCsv(const HitRateResult& result, const HitRateWording& wording) {
  const GroupedData& d = wording.loaded->data;
  std::string text = "table,rank,size,variables";
  // The groups are numbered from 1 instead of labelled, so the header has the same form whatever
  // the labels contain.
  for (int g = 1; g <= result.groups; ++g) text += ",hits_" + std::to_string(g);
  text += ",total,percent\n";
  // Both tables share one set of columns, and the first field, overall or size, tells them apart.
  // A subset can therefore have a row in each.
  const auto line = [&](const char* table, int rank, const SubsetHits& r) {
    // The names are joined into a single field, so the number of columns does not depend on the
    // subset's size.
    text += std::string(table) + "," + std::to_string(rank) + "," + std::to_string(r.variables.size()) + "," +
            csvField(joinedNames(d.variables, r.variables));
    for (int hits : r.hits) text += "," + std::to_string(hits);
    // The percentage is written in its shortest form here, while the text table rounds it to two
    // decimals.
    text += "," + std::to_string(r.total) + "," + shortest(result.percentOf(r)) + "\n";
  };
  int rank = 0;
  for (const SubsetHits& r : result.overall) line("overall", ++rank, r);
  forEachBySize(result, [&](int rank, const SubsetHits& r) { line("size", rank, r); });
  return text;
}

std::string hitRateJson(const HitRateResult& result, const HitRateWording& wording) {
  const GroupedData& d = wording.loaded->data;
  // An ordered document keeps its members in the order they are assigned below.
  nlohmann::ordered_json doc = jsonDocumentHead("hitrate", dataJson(*wording.loaded));
  doc["priors"] = result.priors;
  // Left out altogether for more than two groups, where no single cut exists.
  if (result.groups == 2) doc["cut"] = twoGroupCut(result);
  doc["forced"] = namesJson(d.variables, result.forced);
  // The 0 that stands for no limit is replaced by the number of variables, so a reader gets a real
  // size: 30 for a search of 30 variables without a limit.
  doc["max_size"] = result.maxSize == 0 ? result.variables : result.maxSize;
  doc["best"] = result.best;
  doc["best_per_size"] = result.bestPerSize;
  doc["subsets_evaluated"] = result.evaluated;
  doc["subsets_left_out"] = result.leftOut.count;
  // The same entry serves both tables; only the rank passed in differs.
  const auto entry = [&](int rank, const SubsetHits& r) {
    nlohmann::ordered_json e;
    e["rank"] = rank;
    e["size"] = r.variables.size();
    e["variables"] = namesJson(d.variables, r.variables);
    e["hits"] = r.hits;
    e["total"] = r.total;
    e["percent"] = result.percentOf(r);
    return e;
  };
  // Made an array at once, so that an empty table is written as [] and not as null.
  doc["overall"] = nlohmann::ordered_json::array();
  int rank = 0;
  for (const SubsetHits& r : result.overall) doc["overall"].push_back(entry(++rank, r));
  doc["by_size"] = nlohmann::ordered_json::array();
  forEachBySize(result, [&](int rank, const SubsetHits& r) { doc["by_size"].push_back(entry(rank, r)); });
  // With the replace handler, bytes in a name or label that are not valid UTF-8 become replacement
  // characters; the default handler would throw and lose the report.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace predsel
