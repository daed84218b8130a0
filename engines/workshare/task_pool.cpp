/*
 * Hands out numbered tasks through a shared atomic counter, in two forms: TaskPool keeps its
 * helpers waiting between batches, while runTasks starts threads for a single call through
 * runWorkers. In both, the first exception is kept under a mutex, a flag read before each claim
 * stops the workers, and the exception is rethrown on the calling thread once all of them have
 * finished. If a thread cannot be started, those already running are joined before
 * ThreadStartFailure is thrown, since they use the pool or the caller's frame.
 */
#include "engines/workshare/task_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace engines::workshare {

namespace {

// The handlers go from derived to base: std::system_error and std::bad_alloc are std::exceptions
// too, and would be caught by that handler if it came first.
std::string reasonOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::system_error& e) {
    return e.code().message();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "refused";
  }
}

}  // namespace

ThreadStartFailure::ThreadStartFailure(int threads, const std::string& reason)
    : std::runtime_error("cannot start " + std::to_string(threads) + " threads: " + reason), threads_(threads) {}

int availableThreads() {
  cpu_set_t allowed;
  // The call can fail, for one where the system's processor mask is larger than cpu_set_t; the
  // hardware count then serves, itself 0 when unknown.
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int n = CPU_COUNT(&allowed);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// The mutex guards `batch`, `stopping`, `busy` and `failure`. `task` and `count` are written under
// it before `batch` advances, and workers then read them without it, as they stay fixed until
// every helper has reported. `next` and `failed` are atomic because workers use them outside the
// lock.
struct TaskPool::State {
  std::mutex mutex;
  std::condition_variable start;
  std::condition_variable finished;
  std::vector<std::thread> helpers;
  std::uint64_t batch = 0;  // counts the batches handed out
  bool stopping = false;
  const std::function<void(std::size_t, int)>* task = nullptr;
  std::size_t count = 0;
  std::atomic<std::size_t> next{0};
  int busy = 0;  // helpers still on the batch
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
};

TaskPool::TaskPool(int threads) : threads_(threads < 1 ? 1 : threads), state_(new State) {
  try {
    state_->helpers.reserve(static_cast<std::size_t>(threads_ - 1));
    for (int worker = 1; worker < threads_; ++worker) state_->helpers.emplace_back([this, worker] { help(worker); });
  } catch (...) {
    // The helpers that started wait on this pool: stopped and joined
    // before it goes, or they would wake in freed memory.
    const std::exception_ptr error = std::current_exception();
    stopHelpers();
    delete state_;
    throw ThreadStartFailure(threads_, reasonOf(error));
  }
}

TaskPool::~TaskPool() {
  stopHelpers();
  delete state_;
}

void TaskPool::stopHelpers() {
  {
    // Set under the lock, so that a helper between testing its condition and falling asleep cannot
    // miss the signal.
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->start.notify_all();
  for (std::thread& t : state_->helpers) t.join();
  state_->helpers.clear();
}

void TaskPool::work(int worker) {
  State& s = *state_;
  for (;;) {
    if (s.failed.load()) return;
    // Gives each number to one worker. The counter runs past `count`, once per worker at most: 3
    // tasks and 2 workers leave it at 5.
    const std::size_t task = s.next.fetch_add(1);
    if (task >= s.count) return;
    try {
      (*s.task)(task, worker);
    } catch (...) {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (!s.failure) s.failure = std::current_exception();
      s.failed = true;
    }
  }
}

void TaskPool::help(int worker) {
  State& s = *state_;
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(s.mutex);
      // The batch number, not the signal, tells a helper there is work: a spurious wake-up goes
      // back to sleep, and a batch announced before the helper got here is still seen. No helper
      // falls a batch behind, since `run` waits for them all.
      s.start.wait(lock, [&] { return s.stopping || s.batch != seen; });
      if (s.stopping) return;
      seen = s.batch;
    }
    work(worker);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (--s.busy == 0) s.finished.notify_all();
  }
}

// One batch at a time: the state holds a single task pointer and counter, so `run` must not be
// called from a task of the same pool or from two threads at once.
void TaskPool::run(std::size_t count, const std::function<void(std::size_t, int)>& run) {
  State& s = *state_;
  if (threads_ == 1 || count <= 1) {
    for (std::size_t task = 0; task < count; ++task) run(task, 0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.task = &run;
    s.count = count;
    s.next = 0;
    s.failed = false;
    s.failure = nullptr;
    // Counts every helper, even with fewer tasks than helpers: each wakes, finds nothing left and
    // still reports. Otherwise `run` could return while a late helper was about to read the
    // caller's function.
    s.busy = threads_ - 1;
    ++s.batch;
  }
  s.start.notify_all();
  work(0);
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.finished.wait(lock, [&] { return s.busy == 0; });
    failure = s.failure;
    s.task = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

void runWorkers(int threads, const std::function<void(int)>& work, const std::function<void()>& poll,
                const std::function<void()>& stop) {
  std::mutex mutex;
  std::condition_variable finished;
  int running = threads;
  std::vector<std::thread> pool;
  std::exception_ptr refused;
  try {
    pool.reserve(static_cast<std::size_t>(threads));
    for (int worker = 0; worker < threads; ++worker)
      pool.emplace_back([&, worker] {
        work(worker);
        const std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0) finished.notify_all();
      });
  } catch (...) {
    refused = std::current_exception();
  }
  if (refused) {
    // The workers that started share this frame: they are stopped and
    // joined before it is left.
    if (stop) stop();
    for (std::thread& t : pool) t.join();
    throw ThreadStartFailure(threads, reasonOf(refused));
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    // A wait may end by the last worker's signal, by the timeout or for no reason, so `running` is
    // tested again each time. The lock is released around `poll` to let workers report their end
    // meanwhile.
    while (running > 0) {
      finished.wait_for(lock, std::chrono::milliseconds(100));
      if (poll && running > 0) {
        lock.unlock();
        poll();
        lock.lock();
      }
    }
  }
  // A worker reports just before its thread ends, so the threads must still be joined.
  for (std::thread& t : pool) t.join();
}

void runTasks(std::size_t count, int threads, const std::function<void(std::size_t, int)>& run,
              const std::function<void(std::size_t, std::size_t)>& progress) {
  if (threads < 1) threads = 1;
  // No more threads than tasks: 8 threads for 3 tasks become 3, and for no tasks 1, which takes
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
  runWorkers(
      threads,
      [&](int worker) {
        for (;;) {
          if (failed.load()) break;
          const std::size_t task = next.fetch_add(1);
          if (task >= count) break;
          try {
            run(task, worker);
          } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure) failure = std::current_exception();
            failed = true;
          }
          // Counts a task that threw as well. The last progress call is reached only without a
          // failure, when `done` equals `count`.
          done.fetch_add(1);
        }
      },
      progress ? std::function<void()>([&] { progress(done.load(), count); }) : std::function<void()>(),
      [&] { failed = true; });
  // Read without the mutex: runWorkers has joined every worker by now.
  if (failure) std::rethrow_exception(failure);
  if (progress) progress(done.load(), count);
}

}  // namespace engines::workshare
