#include "fmtio/replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "fmtio/console.h"
#include "fmtio/status.h"

namespace fmtio::detail {

namespace {

// The replacements being written, in storage a signal handler may read:
// fixed arrays, no allocation.  A slot's name is complete before `inUse`
// is set and is not touched again until `inUse` is cleared, and the fences
// keep the compiler from moving the name's stores across the flag's, so a
// signal never sees half a name.
constexpr int pathCapacity = 512;
constexpr int replacementSlots = 24;
struct PendingReplacement {
  volatile std::sig_atomic_t inUse;
  char path[pathCapacity];
};
PendingReplacement pending[replacementSlots];

// The signals that end a process by default and that a user, the system or
// a limit sends to a run: the replacement is removed, the old file stays.
const int cleanedSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,   SIGQUIT, SIGXFSZ,
                              SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};

extern "C" void removeReplacementsAndDie(int signalNumber) {
  int saved = errno;
  for (auto& slot : pending)
    if (slot.inUse) ::unlink(slot.path);
  errno = saved;
  // The handler was reset to the default on entry and the signal is not
  // held back, so raising it again ends the process by that signal.
  ::raise(signalNumber);
}

// A signal the program was started with ignored (nohup, a shell that
// ignores SIGPIPE) or handled stays so; only the default, fatal ones are
// caught.
void catchFatalSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signalNumber : cleanedSignals) {
    struct sigaction current;
    if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = removeReplacementsAndDie;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(signalNumber, &action, nullptr);
  }
}

PendingReplacement* freeSlot() {
  for (auto& slot : pending)
    if (!slot.inUse) return &slot;
  return nullptr;
}

void remember(PendingReplacement& slot, const std::string& temporaryName) {
  std::memcpy(slot.path, temporaryName.c_str(), temporaryName.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot.inUse = 1;
}

void forget(const std::string& temporaryName) {
  for (auto& slot : pending)
    if (slot.inUse && temporaryName == slot.path) {
      slot.inUse = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      std::memset(slot.path, 0, pathCapacity);
    }
}

// The permission bits of the file being replaced, else those of any new
// file.  The replacement is created with no more than the old file allows
// (the umask may take away more), so it is never readable by someone the
// old file kept out, and is then given exactly the old bits.
mode_t creationMode(int replacedDescriptor, bool& copyMode) {
  struct stat info;
  copyMode = replacedDescriptor >= 0 && ::fstat(replacedDescriptor, &info) == 0;
  return copyMode ? info.st_mode & 0777 : 0666;
}

IoStatus creationFailure(int systemError) {
  switch (systemError) {
    case ENOENT:
    case ENOTDIR: return errFileNotFound;
    case EMFILE:
    case ENFILE: return errTooManyOpenFiles;
    case ENAMETOOLONG: return errInvalidFileName;
    default: return writeFailure(systemError);
  }
}

}  // namespace

int createReplacement(const std::string& finalName, std::string& temporaryName, IoStatus& status,
                      int replacedDescriptor) {
  catchFatalSignals();
  PendingReplacement* slot = freeSlot();
  if (slot == nullptr) {
    status = errTooManyOpenFiles;
    return -1;
  }
  bool copyMode = false;
  const mode_t mode = creationMode(replacedDescriptor, copyMode);
  for (unsigned attempt = 0;; ++attempt) {
    temporaryName = finalName + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".new";
    if (temporaryName.size() >= pathCapacity) {
      status = errInvalidFileName;
      return -1;
    }
    // Known to the signal handler before the file exists: a signal in
    // between at worst removes nothing.
    remember(*slot, temporaryName);
    int fd;
    do {
      fd = ::open(temporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      if (copyMode) ::fchmod(fd, mode);
      return fd;
    }
    int systemError = errno;
    forget(temporaryName);
    if (systemError != EEXIST || attempt == 100) {
      status = creationFailure(systemError);
      return -1;
    }
  }
}

IoStatus finishReplacement(const std::string& temporaryName, const std::string& finalName) {
  IoStatus status = 0;
  // A refused rename leaves the replacement where it is: it holds what
  // was written, and the report names the failure.
  if (::rename(temporaryName.c_str(), finalName.c_str()) != 0) status = writeFailure(errno);
  forget(temporaryName);
  return status;
}

void abandonReplacement(const std::string& temporaryName) {
  ::unlink(temporaryName.c_str());
  forget(temporaryName);
}

}  // namespace fmtio::detail
