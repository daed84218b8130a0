// The classic program's search: every subset in binary counting order with
// the progress line on the console, forced variables, and the two
// best-subset tables of the engine.
#pragma once

#include <cstdint>

#include "engines/hitrate/best_tables.h"
#include "hitrankr/settings.h"
#include "hitrankr/subjects.h"

namespace hitrankr {

using engines::hitrate::SubsetRecord;
using SearchResult = engines::hitrate::BestTables;

// Writes the progress records (one per subset visited, skipped ones too)
// and leaves both tables filled, the overall table ordered.  One thread, as
// the program has always run.
void runEnumeration(const RunSettings& settings, const GroupStatistics& statistics, const Subjects& subjects,
                    SearchResult& result);

// The percentage shown after the isub-th of nsub subsets, step = 100/nsub:
// the product is formed with a 64-bit significand and truncated, so the
// last one shows 99 for some nsub.
std::int16_t progressPercent(std::int16_t isub, double step);

// The number of a subset in binary counting order: bit i-1 set for variable i.
std::int16_t subsetNumber(const SubsetRecord& record);

}  // namespace hitrankr
