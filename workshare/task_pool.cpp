/*
 * Hands out numbered tasks through a shared atomic counter, so a thread that finishes early simply
 * takes the next number. The calling thread runs no tasks when there are several workers: it
 * waits, reports progress, joins them and passes on the first exception.
 */
#include "workshare/task_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace workshare {

int availableThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

void runTasks(std::size_t count, int threads, const std::function<void(std::size_t, int)>& run,
              const std::function<void(std::size_t, std::size_t)>& progress) {
  if (threads < 1) threads = 1;
  // Never more threads than tasks: 8 threads for 3 tasks become 3, and no tasks at all gives 1,
  // the branch below.
  if (static_cast<std::size_t>(threads) > count) threads = static_cast<int>(std::max<std::size_t>(count, 1));
  if (threads == 1) {
    for (std::size_t task = 0; task < count; ++task) {
      run(task, 0);
      if (progress) progress(task + 1, count);
    }
    if (progress && count == 0) progress(0, 0);
    return;
  }

  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex mutex;
  std::condition_variable finished;
  int running = threads;

  auto work = [&](int worker) {
    for (;;) {
      // Looked at only between tasks, so those already running when another fails still finish.
      if (failed.load()) break;
      const std::size_t task = next.fetch_add(1);
      if (task >= count) break;
      try {
        run(task, worker);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        failed = true;
      }
      done.fetch_add(1);
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (--running == 0) finished.notify_all();
  };

  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads));
  for (int worker = 0; worker < threads; ++worker) pool.emplace_back(work, worker);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      finished.wait_for(lock, std::chrono::milliseconds(100));
      if (progress && running > 0) {
        // Released during the callback so that workers can record a failure or sign off meanwhile.
        lock.unlock();
        progress(done.load(), count);
        lock.lock();
      }
    }
  }
  // The workers use this function's locals by reference, so all must end before it returns or
  // throws.
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  if (progress) progress(done.load(), count);
}

}  // namespace workshare
