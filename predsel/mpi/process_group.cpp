/*
 * Ties the life of MPI to one object and controls which process is heard. The constructor starts
 * MPI and the destructor finalizes it, so the object must outlive every MPI call made through it.
 * Silencing keeps a copy of standard error, through which tellTheUser can still speak.
 */
#include "predsel/mpi/process_group.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "predsel/output/output_file.h"

namespace predsel::mpi {

bool startedByLauncher() {
  // OpenMPI's, PMIx's, the PMI of MPICH and of others, Slurm's.
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE", "PMI_FD", "SLURM_PROCID"})
    if (std::getenv(name) != nullptr) return true;
  return false;
}

ProcessGroup::ProcessGroup(int& argc, char**& argv) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  MPI_Comm_size(MPI_COMM_WORLD, &size_);
  if (size_ > 1) {
    MPI_Comm local;
    // This communicator serves only to count the processes that share memory with this one, and is
    // freed at once.
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank_, MPI_INFO_NULL, &local);
    MPI_Comm_size(local, &onThisMachine_);
    MPI_Comm_free(&local);
  }
}

ProcessGroup::~ProcessGroup() {
  if (originalError_ >= 0) ::close(originalError_);
  MPI_Finalize();
}

std::string ProcessGroup::name(int rank) const {
  return "process " + std::to_string(rank) + " of " + std::to_string(size_);
}

void ProcessGroup::silenceAllButTheFirst() {
  if (reports()) return;
  // The copy must be taken before standard error is redirected; the 3 keeps it clear of the
  // standard descriptors 0 to 2.
  originalError_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  ::close(null);
}

void ProcessGroup::tellTheUser(const std::string& line) const {
  const std::string text = line + "\n";
  const int fd = originalError_ >= 0 ? originalError_ : STDERR_FILENO;
  writeAll(fd, text);
}

int ProcessGroup::statusOfTheFirst(int status) const {
  // A collective call: process 0 sends its status, and on the others the broadcast overwrites
  // their own.
  MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
  return status;
}

void ProcessGroup::abortAll(int status) const {
  MPI_Abort(MPI_COMM_WORLD, status);
  _exit(status);  // MPI_Abort does not return; this is for the compiler
}

}  // namespace predsel::mpi
