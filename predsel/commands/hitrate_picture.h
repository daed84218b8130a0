// The hit-rate search's pictures: the criterion by size with each group's
// own rate as a line of its own beside the variables of the best subsets,
// and for two groups the histogram of one subset's leave-one-out scores.
#pragma once

#include <string>
#include <vector>

#include "engines/hitrate_groups/group_search.h"
#include "predsel/commands/hitrate_search.h"
#include "predsel/input/data_loading.h"
#include "predsel/pictures/plot_scores.h"
#include "predsel/pictures/plot_search.h"

namespace predsel {

// The settings as one line of a picture's title.
std::string hitRateSettingsLine(const HitRateResult& result, const GroupedData& data, const std::string& priorsSaid);

SearchPicture hitRateSearchPicture(const HitRateResult& result, const LoadedData& loaded,
                                   const std::string& priorsSaid);

// Two groups only: the discriminant score has no counterpart for more.
ScoresPicture hitRateScoresPicture(const HitRateResult& result, const LoadedData& loaded, const std::string& priorsSaid,
                                   const std::vector<int>& subset,
                                   const engines::hitrate_groups::SubjectClassification& found);

}  // namespace predsel
