// Work split over threads: numbered tasks handed out to a fixed number of
// threads.  Which thread runs which task is left to chance, so callers
// write each task's result to a place of its own and merge the results in
// task order afterwards; that way a search gives the same answer on one
// thread and on many.
#pragma once

#include <cstddef>
#include <functional>

namespace engines::workshare {

// The number of threads the machine runs at once (at least 1).
int availableThreads();

// A fixed set of threads that run batches of numbered tasks: the threads
// are started once and wait between batches, so that a search can hand out
// many small batches cheaply.  The calling thread works too (as worker 0).
class TaskPool {
 public:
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
  int threads_;
  State* state_;
};

// Runs work(worker) for worker 0..threads-1, each on a thread of its own,
// and returns once all have returned; meanwhile `poll`, when given, is
// called on the calling thread about every tenth of a second.  `work` must
// not throw: each caller keeps its workers' failures itself.
void runWorkers(int threads, const std::function<void(int worker)>& work, const std::function<void()>& poll);

// Runs run(task, worker) for every task 0..count-1 on `threads` threads
// (worker 0..threads-1 says which thread, for per-thread work space).  With
// one thread, or one task, everything runs on the calling thread in task
// order.  `progress(done, count)`, when given, is called on the calling
// thread now and then while tasks run, and once when all are done.  An
// exception thrown by a task is rethrown here once every thread has
// stopped; tasks not yet started are then skipped.
void runTasks(std::size_t count, int threads, const std::function<void(std::size_t task, int worker)>& run,
              const std::function<void(std::size_t done, std::size_t count)>& progress = {});

}  // namespace engines::workshare
