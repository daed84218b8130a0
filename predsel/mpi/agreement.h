// How the processes of a group agree on the way a run ends when some of
// them fail before the search: every process ends with the status of the
// lowest-numbered one that failed, and the first process, which alone
// speaks, says what went wrong there.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "predsel/mpi/process_group.h"
#include "predsel/program.h"

namespace predsel::mpi {

using predsel::Failure;
using predsel::failureOf;

// The failure every process ends with, and the process it came from.
struct AgreedFailure {
  int from = 0;
  Failure failure;
};

// Every process says whether it is ready to search (nothing) or failed
// before it (its failure); each gets back nothing when every process is
// ready, else the failure of the lowest-numbered one that failed.  On the
// first process that failure's message names the process it came from, if
// another ("process 2 of 4: cannot open ...").
std::optional<AgreedFailure> agreeToStart(const ProcessGroup& group, const std::optional<Failure>& mine);

// Ends this process's run with the agreed failure: a CommandError of its
// status and message, which predsel's run reports.
[[noreturn]] void endWith(const Failure& failure);

}  // namespace predsel::mpi
