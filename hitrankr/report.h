// The best-subset tables, the notice about subsets left out of them, and
// the end of the run.
#pragma once

#include "hitrankr/enumeration.h"
#include "hitrankr/settings.h"

namespace hitrankr {

// The overall table, then the per-size table (ordered here; `bestPerSize`
// lowered to the largest count of any size), then the notice about left-out
// subsets; to the console and then to the listing file.
void writeBestTables(RunSettings& settings, SearchResult& result);

// One notice saying how many subsets were left out, why, and which was the
// first; nothing when none was.
void writeLeftOutNotice(const engines::hitrate::LeftOutSubsets& leftOut);

// END TIME, the listing file closed, STOP.
[[noreturn]] void finishRun();

}  // namespace hitrankr
