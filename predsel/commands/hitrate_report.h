// The hit-rate search's result as text, CSV and JSON: the tables of the
// best subsets with a hits column per group, in the order of the report's
// Groups line.
#pragma once

#include <string>

#include "predsel/commands/hitrate_search.h"
#include "predsel/input/data_loading.h"

namespace predsel {

// What the reports say about the run beside the result.
struct HitRateWording {
  const LoadedData* loaded = nullptr;
  std::string priorsSaid;        // "equal", "proportional to the group sizes", "given"
  bool priorsByDefault = false;  // equal, for no --priors was given
};

std::string hitRateText(const HitRateResult& result, const HitRateWording& wording);
std::string hitRateCsv(const HitRateResult& result, const HitRateWording& wording);
std::string hitRateJson(const HitRateResult& result, const HitRateWording& wording);

// For two groups: a subject goes to the first group when its discriminant
// score exceeds ln(prior_2 / prior_1).
double twoGroupCut(const HitRateResult& result);

// f(rank, row) for the rows of each size's table, smallest size first,
// ranked within the size.
template <class F>
void forEachBySize(const HitRateResult& result, F f) {
  for (const std::vector<engines::hitrate_groups::SubsetHits>& rows : result.bySize) {
    int rank = 0;
    for (const engines::hitrate_groups::SubsetHits& r : rows) f(++rank, r);
  }
}

}  // namespace predsel
