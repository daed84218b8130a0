/*
 * Turns the engine's classification of each subject into CSV text, one row per record in the order
 * of the data. The header and the rows must add their columns in the same order, with the score
 * present only for two groups.
 */
#include "predsel/commands/hitrate_subjects.h"

#include <cmath>

#include "predsel/output/text_table.h"

namespace predsel {

namespace {

// A number the classification left undefined is an empty field, never a
// number.
std::string field(double value) { return std::isfinite(value) ? shortest(value) : std::string(); }

}  // namespace

// Positive when the subject is nearer the first group: distances 2 and 6 give 0.5 * (6 - 2) = 2.
// Valid only for two groups, as the index assumes two distances per subject.
double twoGroupScore(const engines::hitrate_groups::SubjectClassification& found, std::size_t i) {
  return 0.5 * (found.distance[2 * i + 1] - found.distance[2 * i]);
}

std::string hitRateSubjectsCsv(const GroupedData& data, const engines::hitrate_groups::SubjectClassification& found) {
  const std::size_t groups = data.groupCount();
  std::string text = groups == 2 ? "line,group,score,assigned,hit" : "line,group,assigned,hit";
  for (std::size_t h = 1; h <= groups; ++h) text += ",distance_" + std::to_string(h);
  for (std::size_t h = 1; h <= groups; ++h) text += ",posterior_" + std::to_string(h);
  text += "\n";
  for (std::size_t i = 0; i < data.recordCount(); ++i) {
    // A negative number means no group was assigned; both the assigned and hit fields are then
    // empty, rather than a false hit.
    const int assigned = found.assigned[i];
    text += std::to_string(data.lines[i]) + "," + csvField(data.groupLabels[static_cast<std::size_t>(data.group[i])]);
    if (groups == 2) text += "," + field(twoGroupScore(found, i));
    text += "," + (assigned < 0 ? std::string() : csvField(data.groupLabels[static_cast<std::size_t>(assigned)]));
    text += "," + std::string(assigned < 0 ? "" : assigned == data.group[i] ? "true" : "false");
    for (std::size_t h = 0; h < groups; ++h) text += "," + field(found.distance[i * groups + h]);
    for (std::size_t h = 0; h < groups; ++h) text += "," + field(found.posterior[i * groups + h]);
    text += "\n";
  }
  return text;
}

}  // namespace predsel
