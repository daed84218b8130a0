#include "predsel/commands/hitrate_picture.h"

#include <algorithm>

#include "predsel/command_error.h"
#include "predsel/commands/command_support.h"
#include "predsel/commands/hitrate_report.h"
#include "predsel/commands/hitrate_subjects.h"
#include "predsel/output/text_table.h"

namespace predsel {

namespace {

using engines::hitrate_groups::SubsetHits;

// The grid's rows: the overall table's subsets, and after them the best of
// each size that is not among them, in order of hits; each size's best is
// marked as the best line's point.  Each is labelled with its size and its
// hits of all the subjects, "k=4: 554/569".
std::vector<SubsetRow> gridRows(const HitRateResult& result) {
  std::vector<const SubsetHits*> bests;
  forEachBySize(result, [&](int rank, const SubsetHits& r) {
    if (rank == 1) bests.push_back(&r);
  });
  const auto rowOf = [&](const SubsetHits& r, bool best) {
    const int size = static_cast<int>(r.variables.size());
    return SubsetRow{rowLabel(size, std::to_string(r.total) + "/" + std::to_string(result.subjects)), r.variables,
                     best ? RowMark::best : RowMark::none};
  };
  std::vector<SubsetRow> rows;
  std::vector<bool> shown(bests.size(), false);
  for (const SubsetHits& r : result.overall) {
    bool best = false;
    for (std::size_t k = 0; k < bests.size() && !best; ++k)
      if (!shown[k] && r.variables == bests[k]->variables) shown[k] = best = true;
    rows.push_back(rowOf(r, best));
  }
  std::vector<const SubsetHits*> rest;
  for (std::size_t k = 0; k < bests.size(); ++k)
    if (!shown[k]) rest.push_back(bests[k]);
  std::stable_sort(rest.begin(), rest.end(), [](const auto* a, const auto* b) { return a->total > b->total; });
  for (const SubsetHits* r : rest) rows.push_back(rowOf(*r, true));
  return rows;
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

// Each group's own line in the legend: the long name for two, a short one
// for more, so that ten fit in the legend's two columns.
std::string groupLineName(const HitRateResult& result, const std::string& label) {
  return result.groups == 2 ? label + " alone, same subset" : label + " alone";
}

}  // namespace

std::string hitRateSettingsLine(const HitRateResult& result, const GroupedData& d, const std::string& priorsSaid) {
  std::string line = "Leave-one-out hit rate, priors " + priorsSaid;
  if (priorsSaid != "equal") {
    line += " (";
    for (std::size_t g = 0; g < result.priors.size(); ++g) line += (g == 0 ? "" : ", ") + shortest(result.priors[g]);
    line += ")";
  }
  line += "; " + counted(static_cast<std::size_t>(result.variables), "predictor");
  if (!result.forced.empty()) line += ", forced " + joinedNames(d.variables, result.forced);
  if (result.maxSize > 0) line += ", at most " + std::to_string(result.maxSize) + " in a subset";
  return line + "; best " + std::to_string(result.best) + " overall, " + std::to_string(result.bestPerSize) +
         " of each size";
}

SearchPicture hitRateSearchPicture(const HitRateResult& result, const LoadedData& loaded,
                                   const std::string& priorsSaid) {
  const GroupedData& d = loaded.data;
  SearchPicture picture;
  picture.title = {pictureDataLine(loaded), hitRateSettingsLine(result, d, priorsSaid)};
  picture.criterion = "Hit rate (percent)";
  // For more than two groups the names are short enough for the legend's
  // two columns, and each group's line has its marker at each size, so
  // that ten lines stay apart.
  picture.bestName = result.groups == 2 ? "best subset of each size, both groups" : "best of each size";
  picture.othersName = "other listed subsets";
  for (std::size_t g = 0; g < d.groupCount(); ++g)
    picture.lines.push_back({groupLineName(result, d.groupLabels[g]), {}, result.groups > 2});
  forEachBySize(result, [&](int rank, const SubsetHits& r) {
    const int size = static_cast<int>(r.variables.size());
    const SizedValue point{size, result.percentOf(r)};
    if (rank > 1) {
      picture.others.push_back(point);
      return;
    }
    picture.best.push_back(point);
    for (std::size_t g = 0; g < d.groupCount(); ++g)
      picture.lines[g].points.push_back({size, 100.0 * r.hits[g] / static_cast<double>(d.groupSizes[g])});
  });
  picture.variables = d.variables;
  picture.rowsTitle = "The most hits, and the best of each size";
  picture.rows = gridRows(result);
  return picture;
}

ScoresPicture hitRateScoresPicture(const HitRateResult& result, const LoadedData& loaded, const std::string& priorsSaid,
                                   const std::vector<int>& subset,
                                   const engines::hitrate_groups::SubjectClassification& found) {
  const GroupedData& d = loaded.data;
  ScoresPicture picture;
  picture.title = {pictureDataLine(loaded)};
  std::vector<std::string> names;
  for (int v : subset) names.push_back(d.variables[static_cast<std::size_t>(v - 1)]);
  for (const std::string& line : wrappedNames("Scores of " + counted(names.size(), "variable") + ": ", names, 95))
    picture.title.push_back(line);
  picture.title.push_back(hitRateSettingsLine(result, d, priorsSaid));
  for (std::size_t g = 0; g < 2; ++g) picture.labels[g] = d.groupLabels[g];
  picture.cut = twoGroupCut(result);
  for (std::size_t i = 0; i < d.recordCount(); ++i) {
    const int group = d.group[i];
    picture.scores[group].push_back(twoGroupScore(found, i));
    if (found.assigned[i] == group) ++picture.hits[group];
  }
  return picture;
}

}  // namespace predsel
