/*
 * Turns a RuleAnalysis into the data of a plot of canonical scores. The title and axis names come
 * first, then one entry per group with its mean, and last the records' scores, which are added to
 * the entry that d.group[i] selects; the entries must therefore exist before that loop, in label
 * order. Without a canonical function the groups keep their labels but get no points, and with one
 * they get x values alone.
 */
#include "predsel/commands/rule_picture.h"

#include "predsel/command_error.h"
#include "predsel/commands/command_support.h"
#include "predsel/commands/rule_report.h"
#include "predsel/output/text_table.h"

namespace predsel {

namespace {

// With a single function, its share says nothing.
std::string axisName(const RuleAnalysis& a, int k) {
  if (a.canonical.count == 1) return "Canonical discriminant score";
  return "Canonical function " + std::to_string(k + 1) + " (" +
         fixedPoint(100.0 * a.canonical.shares[static_cast<std::size_t>(k)], 2) + " % of the eigenvalues)";
}

}  // namespace

CanonicalPicture canonicalPicture(const RuleAnalysis& a) {
  const GroupedData& d = a.loaded->data;
  CanonicalPicture picture;
  std::string names;
  for (const std::string& name : d.variables) names += (names.empty() ? "" : ", ") + name;
  picture.title = {pictureDataLine(*a.loaded), "The linear discriminant rule of " + names,
                   "Priors " + a.priors.said + "; hit rate " +
                       hitRateText(a.resubstitution.hits(), a.resubstitution.total()) + " by resubstitution, " +
                       hitRateText(a.withoutEach.hits(), a.withoutEach.total()) + " by leave-one-out"};
  const int count = a.canonical.count;
  // Two axes at most: the third and later functions are computed but not drawn.
  picture.axes = std::min(count, 2);
  if (count >= 1) picture.xName = axisName(a, 0);
  if (count >= 2) picture.yName = axisName(a, 1);
  for (std::size_t h = 0; h < d.groupCount(); ++h) {
    CanonicalGroup group;
    group.label = d.groupLabels[h];
    if (count >= 1) group.meanX = a.canonical.centroids[h * static_cast<std::size_t>(count)];
    if (count >= 2) group.meanY = a.canonical.centroids[h * static_cast<std::size_t>(count) + 1];
    picture.groups.push_back(group);
  }
  for (std::size_t i = 0; i < d.recordCount(); ++i) {
    CanonicalGroup& group = picture.groups[static_cast<std::size_t>(d.group[i])];
    // Scores lie row by row: with 3 functions, record 4 has its x at 12 and its y at 13.
    if (count >= 1) group.x.push_back(a.scores[i * static_cast<std::size_t>(count)]);
    if (count >= 2) group.y.push_back(a.scores[i * static_cast<std::size_t>(count) + 1]);
  }
  return picture;
}

}  // namespace predsel
