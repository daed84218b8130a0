#include "wholefile/replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "wholefile/pending_removals.h"

namespace wholefile {

namespace {

constexpr unsigned attempts = 100;

// The last part of a name the folder can hold, for the temporary name's
// room: its suffix must fit beside the final name's last part.
constexpr std::size_t longestPart = NAME_MAX;

std::string temporaryNameFor(const std::string& finalName, unsigned attempt) {
  const std::string suffix = "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".new";
  const std::size_t slash = finalName.rfind('/');
  const std::size_t partStart = slash == std::string::npos ? 0 : slash + 1;
  std::string part = finalName.substr(partStart);
  if (part.size() + suffix.size() > longestPart)
    part.resize(longestPart > suffix.size() ? longestPart - suffix.size() : 0);
  return finalName.substr(0, partStart) + part + suffix;
}

// Only the file system's own "cannot do this" means another way may work.
bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

int lastError(int result) { return result == 0 ? 0 : errno; }

// Where the file system cannot refuse an existing name in the rename: an
// exclusive create takes the name (on every file system that has files),
// and the finished file replaces that empty file of ours if it is still
// ours when the rename comes.
int renameThroughPlaceholder(const std::string& temporaryName, const std::string& finalName) {
  int fd;
  do {
    fd = ::open(finalName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  struct stat held;
  const bool known = ::fstat(fd, &held) == 0;
  ::close(fd);
  struct stat now;
  if (!known || ::lstat(finalName.c_str(), &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino)
    return EEXIST;  // someone else's file took the name meanwhile
  const int error = lastError(::rename(temporaryName.c_str(), finalName.c_str()));
  if (error != 0) ::unlink(finalName.c_str());
  return error;
}

}  // namespace

int createBeside(const std::string& finalName, std::string& temporaryName, int& systemError,
                 const struct stat* replaced) {
  catchFatalSignals();
  // Created with no more than the old file allows (the umask may take away
  // more), then given exactly the old bits.
  const mode_t mode = replaced != nullptr ? replaced->st_mode & 0777 : 0666;
  for (unsigned attempt = 0;; ++attempt) {
    temporaryName = temporaryNameFor(finalName, attempt);
    // Known to the signal handler before the file exists: a signal in
    // between at worst removes nothing.
    if (!rememberForRemoval(temporaryName)) {
      systemError = temporaryName.size() >= PATH_MAX ? ENAMETOOLONG : EMFILE;
      return -1;
    }
    int fd;
    do {
      fd = ::open(temporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      if (replaced != nullptr) ::fchmod(fd, mode);
      return fd;
    }
    systemError = errno;
    forgetRemoval(temporaryName);
    if (systemError != EEXIST || attempt == attempts) return -1;
  }
}

int renameOver(const std::string& temporaryName, const std::string& finalName) {
  const int error = lastError(::rename(temporaryName.c_str(), finalName.c_str()));
  if (error == 0) forgetRemoval(temporaryName);
  return error;
}

int renameToNew(const std::string& temporaryName, const std::string& finalName) {
  int error = lastError(::renameat2(AT_FDCWD, temporaryName.c_str(), AT_FDCWD, finalName.c_str(), RENAME_NOREPLACE));
  if (error != 0 && unsupported(error)) error = renameThroughPlaceholder(temporaryName, finalName);
  if (error == 0) forgetRemoval(temporaryName);
  return error;
}

int exchange(const std::string& temporaryName, const std::string& finalName) {
  const int error =
      lastError(::renameat2(AT_FDCWD, temporaryName.c_str(), AT_FDCWD, finalName.c_str(), RENAME_EXCHANGE));
  return error != 0 && unsupported(error) ? ENOTSUP : error;
}

void removeTemporary(const std::string& temporaryName) {
  ::unlink(temporaryName.c_str());
  forgetRemoval(temporaryName);
}

}  // namespace wholefile
