// predsel built with MPI: started by mpirun with more than one process, the
// hit-rate search is shared by all of them; alone (without mpirun, or with
// one process) it runs as predsel always does.
#include "predsel/mpi/distributed_program.h"
#include "predsel/mpi/process_group.h"
#include "predsel/output/standard_streams.h"
#include "predsel/program.h"

int main(int argc, char** argv) {
  predsel::keepStandardDescriptorsTaken();
  predsel::failWritesBeyondFileSizeLimit();
  // Without a launcher there is no group to join, and MPI's start (about
  // 0.4 s) would be all it brought.
  if (!predsel::mpi::startedByLauncher()) return predsel::run(argc, argv);
  predsel::mpi::ProcessGroup group(argc, argv);
  if (group.size() == 1) return predsel::run(argc, argv);
  return predsel::mpi::runOnProcesses(group, argc, argv);
}
