#include "wholefile/pending_removals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace wholefile {

namespace {

// In storage a signal handler may read: fixed arrays, no allocation.  A
// slot's name is complete before `inUse` is set and is not touched again
// until `inUse` is cleared, and the fences keep the compiler from moving
// the name's stores across the flag's, so a signal never sees half a name.
constexpr std::size_t pathCapacity = 4096;
constexpr int slotCount = 24;
struct PendingRemoval {
  volatile std::sig_atomic_t inUse;
  char path[pathCapacity];
};
PendingRemoval pending[slotCount];

const int caughtSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,   SIGQUIT, SIGXFSZ,
                             SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};

extern "C" void removePendingAndDie(int signalNumber) {
  const int saved = errno;
  for (auto& slot : pending)
    if (slot.inUse) ::unlink(slot.path);
  errno = saved;
  // The handler was reset to the default on entry and the signal is not
  // held back, so raising it again ends the process by that signal.
  ::raise(signalNumber);
}

}  // namespace

void catchFatalSignals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  for (int signalNumber : caughtSignals) {
    struct sigaction current;
    if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(signalNumber, &action, nullptr);
  }
}

bool rememberForRemoval(const std::string& path) {
  if (path.size() >= pathCapacity) return false;
  for (auto& slot : pending)
    if (!slot.inUse) {
      std::memcpy(slot.path, path.c_str(), path.size() + 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      slot.inUse = 1;
      return true;
    }
  return false;
}

void forgetRemoval(const std::string& path) {
  for (auto& slot : pending)
    if (slot.inUse && path == slot.path) {
      slot.inUse = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      std::memset(slot.path, 0, pathCapacity);
    }
}

HeldSignals::HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int signalNumber : caughtSignals) sigaddset(&held, signalNumber);
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

HeldSignals::~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace wholefile
