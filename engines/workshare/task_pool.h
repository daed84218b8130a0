// Work split over threads: numbered tasks handed out to a fixed number of
// threads.  Which thread runs which task is left to chance, so callers
// write each task's result to a place of its own and merge the results in
// task order afterwards; that way a search gives the same answer on one
// thread and on many.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace engines::workshare {

// The number of threads this process may run at once: the processors it
// is allowed to run on (taskset, a container's share, mpirun's binding),
// at least 1.
int availableThreads();

// The system refused a thread (a limit on processes or on memory): the
// threads that had started have been stopped and joined, and nothing is
// left running.  "cannot start 15 threads: Resource temporarily
// unavailable".
class ThreadStartFailure : public std::runtime_error {
 public:
  ThreadStartFailure(int threads, const std::string& reason);
  int threads() const { return threads_; }

 private:
  int threads_;
};

// A fixed set of threads that run batches of numbered tasks: the threads
// are started once and wait between batches, so that a search can hand out
// many small batches cheaply.  The calling thread works too (as worker 0).
class TaskPool {
 public:
  // Starts threads - 1 helpers; a ThreadStartFailure when one cannot be
  // started, with those already started stopped and joined.
  explicit TaskPool(int threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  int threads() const { return threads_; }

  // Runs run(task, worker) for every task 0..count-1 and returns once all
  // are done.  An exception thrown by a task is rethrown here once the
  // batch has stopped; tasks not yet started are then skipped.
  void run(std::size_t count, const std::function<void(std::size_t task, int worker)>& run);

 private:
  struct State;
  void work(int worker);
  void help(int worker);
  void stopHelpers();
  int threads_;
  State* state_;
};

// Runs work(worker) for worker 0..threads-1, each on a thread of its own,
// and returns once all have returned; meanwhile `poll`, when given, is
// called on the calling thread about every tenth of a second.  `work` must
// not throw: each caller keeps its workers' failures itself.  When a thread
// cannot be started, `stop` (when given) is called so that the workers
// already running return soon, they are joined, and a ThreadStartFailure
// is thrown.
void runWorkers(int threads, const std::function<void(int worker)>& work, const std::function<void()>& poll,
                const std::function<void()>& stop = {});

// Runs run(task, worker) for every task 0..count-1 on `threads` threads
// (worker 0..threads-1 says which thread, for per-thread work space).  With
// one thread, or one task, everything runs on the calling thread in task
// order.  `progress(done, count)`, when given, is called on the calling
// thread now and then while tasks run, and once when all are done.  An
// exception thrown by a task is rethrown here once every thread has
// stopped; tasks not yet started are then skipped.  A thread that cannot
// be started is a ThreadStartFailure, thrown once the others have stopped.
void runTasks(std::size_t count, int threads, const std::function<void(std::size_t task, int worker)>& run,
              const std::function<void(std::size_t done, std::size_t count)>& progress = {});

}  // namespace engines::workshare
