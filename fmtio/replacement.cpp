#include "fmtio/replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fmtio/console.h"
#include "fmtio/status.h"

namespace fmtio::detail {

namespace {

// The replacements being written, in storage a signal handler may read:
// fixed arrays, no allocation.  A slot is in use while its first byte is
// not NUL.
constexpr int pathCapacity = 512;
constexpr int replacementSlots = 24;
char pendingPaths[replacementSlots][pathCapacity];

const int cleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removeReplacementsAndDie(int signalNumber) {
  int saved = errno;
  for (auto& path : pendingPaths)
    if (path[0] != '\0') ::unlink(path);
  errno = saved;
  // The handler was reset to the default on entry and the signal is not
  // held back, so raising it again ends the process by that signal.
  ::raise(signalNumber);
}

// A signal the program was started with ignored (nohup, a shell that
// ignores SIGPIPE) stays ignored; only the default, fatal ones are caught.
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

char* freeSlot() {
  for (auto& path : pendingPaths)
    if (path[0] == '\0') return path;
  return nullptr;
}

void forget(const std::string& temporaryName) {
  for (auto& path : pendingPaths)
    if (path[0] != '\0' && temporaryName == path) {
      // Cleared before the rest, so a signal never sees half a name.
      path[0] = '\0';
      std::memset(path, 0, pathCapacity);
    }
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

int createReplacement(const std::string& finalName, std::string& temporaryName, IoStatus& status) {
  catchFatalSignals();
  char* slot = freeSlot();
  if (slot == nullptr) {
    status = errTooManyOpenFiles;
    return -1;
  }
  for (unsigned attempt = 0;; ++attempt) {
    temporaryName = finalName + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".new";
    if (temporaryName.size() >= pathCapacity) {
      status = errInvalidFileName;
      return -1;
    }
    // Known to the signal handler before the file exists: a signal in
    // between at worst removes nothing.
    std::memcpy(slot + 1, temporaryName.c_str() + 1, temporaryName.size());
    slot[0] = temporaryName[0];
    int fd;
    do {
      fd = ::open(temporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return fd;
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
