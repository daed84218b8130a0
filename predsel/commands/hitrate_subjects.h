// Each subject's leave-one-out classification for one subset, as CSV: its
// line and group, the group assigned and whether that is a hit, and per
// group (in the order of the report's Groups line) the squared Mahalanobis
// distance from the group's mean and the posterior probability, both
// without the subject.  For two groups the discriminant score comes third,
// as it always has: (D_2 - D_1) / 2, above ln(prior_2 / prior_1) for the
// first group.
#pragma once

#include <string>

#include "engines/hitrate_groups/group_search.h"
#include "predsel/input/grouped_data.h"

namespace predsel {

std::string hitRateSubjectsCsv(const GroupedData& data, const engines::hitrate_groups::SubjectClassification& found);

// For two groups: subject i's discriminant score.
double twoGroupScore(const engines::hitrate_groups::SubjectClassification& found, std::size_t i);

}  // namespace predsel
