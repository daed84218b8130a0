/*
 * Runs queued subtrees on one or more threads, where a running task may push more. In the threaded
 * run a mutex guards the queue and the finished flag, while the counters are atomic so that they
 * can be read without it.
 */
#include "engines/bound/subtree_pool.h"

#include <exception>
#include <utility>

#include "engines/workshare/task_pool.h"

namespace engines::bound {

void SubtreePool::push(Subtree subtree) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(subtree));
    queued_.fetch_add(1);
    pushed_.fetch_add(1);
  }
  available_.notify_one();
}

void SubtreePool::work(int worker, const std::function<void(Subtree&, int)>& task) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!queue_.empty() && !finished_) {
      Subtree subtree = std::move(queue_.front());
      queue_.pop_front();
      queued_.fetch_sub(1);
      // The task runs unlocked because it may call push, which takes this same mutex.
      lock.unlock();
      try {
        task(subtree, worker);
      } catch (...) {
        lock.lock();
        if (!failure_) failure_ = std::current_exception();
        finished_ = true;
        available_.notify_all();
        return;
      }
      done_.fetch_add(1);
      lock.lock();
      continue;
    }
    if (finished_) return;
    waiting_.fetch_add(1);
    // The queue is empty here and the lock is held, so once the count reaches workers_ no task is
    // running that could push more: with 3 workers, the third to arrive ends the run and wakes the
    // other two.
    if (waiting_.load() == workers_ && queue_.empty()) {
      finished_ = true;
      available_.notify_all();
      return;
    }
    available_.wait(lock, [this] { return !queue_.empty() || finished_; });
    waiting_.fetch_sub(1);
  }
}

void SubtreePool::run(int workers, const std::function<void(Subtree&, int)>& task,
                      const std::function<void(std::size_t, std::size_t)>& progress) {
  workers_ = workers < 1 ? 1 : workers;
  finished_ = false;
  // With one worker, subtrees pushed by a task are picked up when the loop tests the queue again,
  // and a task's exception goes straight to the caller.
  if (workers_ == 1) {
    while (!queue_.empty()) {
      Subtree subtree = std::move(queue_.front());
      queue_.pop_front();
      queued_.fetch_sub(1);
      task(subtree, 0);
      done_.fetch_add(1);
      if (progress) progress(done_.load(), pushed_.load());
    }
    if (progress && pushed_.load() == 0) progress(0, 0);
    return;
  }
  workshare::runWorkers(
      workers_, [&](int worker) { work(worker, task); },
      progress ? std::function<void()>([&] { progress(done_.load(), pushed_.load()); }) : std::function<void()>(),
      [&] {
        // The flag changes under the mutex so that a worker between testing its condition and
        // falling asleep cannot miss the wake-up.
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        available_.notify_all();
      });
  if (failure_) std::rethrow_exception(failure_);
  if (progress) progress(done_.load(), pushed_.load());
}

}  // namespace engines::bound
