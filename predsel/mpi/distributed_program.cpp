#include "predsel/mpi/distributed_program.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <variant>

#include "engines/workshare/task_pool.h"
#include "predsel/command_error.h"
#include "predsel/commands/hitrate_command.h"
#include "predsel/mpi/distributed_search.h"
#include "predsel/program.h"

namespace predsel::mpi {

namespace {

// The cores this process may run on: mpirun binds each of two processes
// to one core unless told otherwise (--bind-to none).
int coresOfThisProcess() {
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return engines::workshare::availableThreads();
  return std::max(1, CPU_COUNT(&cores));
}

// The request as this process runs it: by default the cores of a machine
// are shared by the processes on it, as far as each may run on them, and
// only the first process is asked for any output.
HitRateRequest forThisProcess(HitRateRequest request, const ProcessGroup& group) {
  if (request.threads == 0)
    request.threads =
        std::max(1, std::min(coresOfThisProcess(), engines::workshare::availableThreads() / group.onThisMachine()));
  if (!group.reports()) {
    request.output = OutputOptions{};
    request.output.quiet = true;
    request.subjects.clear();
    request.subjectsSubset.clear();
  }
  return request;
}

int runHitRateOnProcesses(const HitRateRequest& request, const ProcessGroup& group) {
  // Only the first process has standard input: the others would read nothing.
  if (request.data.file == "-")
    throw CommandError::usage(
        "every process reads the data file itself, and only one has standard input: "
        "name a file that every process can read");
  DistributedSearch search(group);
  try {
    return runHitRate(forThisProcess(request, group), search);
  } catch (...) {
    if (search.agreed()) throw;
    search.failBeforeTheSearch(std::current_exception());
  }
}

struct OnProcesses {
  const ProcessGroup& group;
  int operator()(const HitRateRequest& r) const { return runHitRateOnProcesses(r, group); }
  int operator()(const TextRequest& r) const { return runRequest(r); }
  int operator()(const ExchangeRequest&) const { throw onOneProcess("exchange"); }
  int operator()(const AllSubsetsRequest&) const { throw onOneProcess("allsubsets"); }
  int operator()(const RuleRequest&) const { throw onOneProcess("rule"); }
  int operator()(const ClassifyRequest&) const { throw onOneProcess("classify"); }

  CommandError onOneProcess(const char* command) const {
    return CommandError::usage(std::string(command) + " runs on one process, not " + std::to_string(group.size()) +
                               ": run it without mpirun, or with mpirun -n 1");
  }
};

}  // namespace

int runOnProcesses(ProcessGroup& group, int argc, const char* const* argv) {
  group.silenceAllButTheFirst();
  const int status = run(argc, argv, [&](const Request& request) { return std::visit(OnProcesses{group}, request); });
  return group.statusOfTheFirst(status);
}

}  // namespace predsel::mpi
