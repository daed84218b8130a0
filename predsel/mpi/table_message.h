// A process's hit-rate tables as one message of 64-bit integers, for the
// first process to merge into its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engines/hitrate_groups/search_tables.h"

namespace predsel::mpi {

std::vector<std::int64_t> tableMessage(const engines::hitrate_groups::SearchTables& tables);

// Everything a message of tableMessage holds, into `tables`.
void mergeTableMessage(engines::hitrate_groups::SearchTables& tables, const std::int64_t* message, std::size_t length);

}  // namespace predsel::mpi
