// The processes mpirun started on one command line: each knows its number
// and how many there are.  The first (number 0) is the one the user hears
// from; the others have their standard output and error on /dev/null, so
// that what every process would say (a message of a failure they all meet,
// the note before a long search) reaches the user once.
#pragma once

#include <mpi.h>

#include <string>

namespace predsel::mpi {

// Whether mpirun (or another launcher of MPI processes: mpiexec, srun)
// started this process, as the variables it sets in the environment say.
bool startedByLauncher();

class ProcessGroup {
 public:
  // Joins the group (MPI_Init_thread; only the calling thread talks to the
  // others); a process alone, started without mpirun, is a group of one.
  ProcessGroup(int& argc, char**& argv);
  ~ProcessGroup();  // MPI_Finalize
  ProcessGroup(const ProcessGroup&) = delete;
  ProcessGroup& operator=(const ProcessGroup&) = delete;

  int rank() const { return rank_; }
  int size() const { return size_; }
  bool reports() const { return rank_ == 0; }
  MPI_Comm comm() const { return MPI_COMM_WORLD; }

  // "process 2 of 4", as messages name a process.
  std::string name(int rank) const;

  // The processes of the group on this machine (those that share its
  // memory), this one included.
  int onThisMachine() const { return onThisMachine_; }

  // Standard output and error of every process but the first to /dev/null.
  void silenceAllButTheFirst();

  // Written to this process's standard error as it was before it was
  // silenced: the last word of a process that must stop the whole group.
  void tellTheUser(const std::string& line) const;

  // The first process's status, on every process.
  int statusOfTheFirst(int status) const;

  // Ends every process of the group at once, with `status`.
  [[noreturn]] void abortAll(int status) const;

 private:
  int rank_ = 0;
  int size_ = 1;
  int onThisMachine_ = 1;
  int originalError_ = -1;  // a copy of standard error kept before silencing
};

}  // namespace predsel::mpi
