// predsel's run on a group of more than one process: the hit-rate search
// shared by all of them and reported by the first; the other searches
// refused, since they run on one process; every process ending with the
// same status.
#pragma once

#include "predsel/mpi/process_group.h"

namespace predsel::mpi {

int runOnProcesses(ProcessGroup& group, int argc, const char* const* argv);

}  // namespace predsel::mpi
