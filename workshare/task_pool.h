// Work split over threads: numbered tasks handed out to a fixed number of
// threads.  Which thread runs which task is left to chance, so callers
// write each task's result to a place of its own and merge the results in
// task order afterwards; that way a search gives the same answer on one
// thread and on many.
#pragma once

#include <cstddef>
#include <functional>

namespace workshare {

// The number of threads the machine runs at once (at least 1).
int availableThreads();

// Runs run(task, worker) for every task 0..count-1 on `threads` threads
// (worker 0..threads-1 says which thread, for per-thread work space).  With
// one thread, or one task, everything runs on the calling thread in task
// order.  `progress(done, count)`, when given, is called on the calling
// thread now and then while tasks run, and once when all are done.  An
// exception thrown by a task is rethrown here once every thread has
// stopped; tasks not yet started are then skipped.
void runTasks(std::size_t count, int threads, const std::function<void(std::size_t task, int worker)>& run,
              const std::function<void(std::size_t done, std::size_t count)>& progress = {});

}  // namespace workshare
