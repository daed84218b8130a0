// The subtrees of a branch-and-bound search waiting for a thread, and the
// threads that take them.  A search cannot say in advance how much work a
// subtree holds, so the threads that are busy hand parts of theirs to the
// pool whenever a thread waits for work (`hungry`), and the run ends when
// the pool is empty and every thread waits.  Subtrees are taken in the
// order they came.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "engines/bound/bound_search.h"

namespace engines::bound {

class SubtreePool {
 public:
  void push(Subtree subtree);

  // Whether more threads wait than there are subtrees waiting for them.
  bool hungry() const { return waiting_.load(std::memory_order_relaxed) > queued_.load(std::memory_order_relaxed); }

  // Runs work(subtree, worker) on `workers` threads (the calling thread
  // alone for one) until every subtree, those pushed meanwhile included,
  // is done.  progress(done, known) is called now and then on the calling
  // thread.  An exception thrown by a task ends the run and is rethrown.
  void run(int workers, const std::function<void(Subtree& subtree, int worker)>& work,
           const std::function<void(std::size_t done, std::size_t known)>& progress);

  std::size_t pushed() const { return pushed_.load(); }

 private:
  void work(int worker, const std::function<void(Subtree&, int)>& task);

  std::mutex mutex_;
  std::condition_variable available_;  // a subtree came, or the run is over
  std::deque<Subtree> queue_;
  std::atomic<int> waiting_{0};
  std::atomic<int> queued_{0};
  std::atomic<std::size_t> pushed_{0};
  std::atomic<std::size_t> done_{0};
  int workers_ = 1;
  bool finished_ = false;
  std::exception_ptr failure_;
};

}  // namespace engines::bound
