#include "predsel/output/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "predsel/command_error.h"
#include "predsel/output/output_paths.h"
#include "wholefile/pending_removals.h"
#include "wholefile/replacement.h"

namespace predsel {

namespace {

std::string reason(int error) { return std::strerror(error); }

CommandError cannotWrite(const std::string& path, int error) {
  if (path == "-") return CommandError::failed("cannot write the report to standard output: " + reason(error));
  return CommandError::failed("cannot write " + quoted(path) + ": " + reason(error));
}

// A file written beside its final name, and how it was put in place, so
// that it can be taken back.
struct PendingFile {
  OutputPlace place;
  const std::string* bytes = nullptr;
  std::string temporary;  // removed unless renamed into place
  dev_t device = 0;
  ino_t inode = 0;
  enum class Placed { not_yet, created, exchanged, renamedOver } placed = Placed::not_yet;
};

// Gives the new file the old one's owner and group where they differ (the
// superuser's run); the permission bits came with its creation.
int keepOwner(int fd, const OutputPlace& place) {
  if (place.kind != OutputKind::replaced || !place.oldKnown) return 0;
  struct stat now;
  if (::fstat(fd, &now) != 0) return errno;
  if (now.st_uid == place.old.st_uid && now.st_gid == place.old.st_gid) return 0;
  return ::fchown(fd, place.old.st_uid, place.old.st_gid) == 0 ? 0 : errno;
}

// Writes the file's temporary copy whole, to the disk; 0 or the error.
int writeTemporary(PendingFile& file) {
  int error = 0;
  const int fd =
      wholefile::createBeside(file.place.path, file.temporary, error, file.place.oldKnown ? &file.place.old : nullptr);
  if (fd < 0) return error;
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    file.device = st.st_dev;
    file.inode = st.st_ino;
  }
  error = keepOwner(fd, file.place);
  if (error == 0 && !writeAll(fd, *file.bytes)) error = errno;
  // On the disk before it takes the old file's name, so that a crash
  // after the rename never leaves an empty file in its place.
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Whether `path` still names the file this run created there.
bool stillOurs(const PendingFile& file) {
  struct stat st;
  return ::lstat(file.place.path.c_str(), &st) == 0 && st.st_dev == file.device && st.st_ino == file.inode;
}

// Puts every file back as it was: the created ones removed, the exchanged
// ones exchanged back, every temporary file removed.
void takeBack(std::vector<PendingFile>& files) {
  for (PendingFile& file : files) {
    if (file.placed == PendingFile::Placed::created && stillOurs(file)) ::unlink(file.place.path.c_str());
    if (file.placed == PendingFile::Placed::exchanged) wholefile::exchange(file.temporary, file.place.path);
    if (file.placed != PendingFile::Placed::created && file.placed != PendingFile::Placed::renamedOver)
      wholefile::removeTemporary(file.temporary);
  }
}

// Puts one finished file in place: a new name only if it is still new
// (unless `force`), an old file by exchanging it with the new one where
// the file system can (so that it can be put back), else by a rename over
// it.  0 or the error.
int place(PendingFile& file, bool force) {
  if (file.place.kind == OutputKind::created) {
    const int error = wholefile::renameToNew(file.temporary, file.place.path);
    if (error == 0) file.placed = PendingFile::Placed::created;
    if (error != EEXIST || !force) return error;
  }
  int error = wholefile::exchange(file.temporary, file.place.path);
  if (error == 0) {
    file.placed = PendingFile::Placed::exchanged;
    return 0;
  }
  if (error != ENOTSUP && error != ENOENT) return error;
  error = wholefile::renameOver(file.temporary, file.place.path);
  if (error == 0) file.placed = PendingFile::Placed::renamedOver;
  return error;
}

// Writes a device, a FIFO or a standard stream as it is.
int writeInPlace(const OutputPlace& place, const std::string& bytes) {
  if (place.kind == OutputKind::standardStream) return writeAll(place.descriptor, bytes) ? 0 : errno;
  int fd;
  do {
    fd = ::open(place.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  int error = writeAll(fd, bytes) ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking descriptor (a pipe another program set so): wait
        // until it takes more.
        struct pollfd ready {
          fd, POLLOUT, 0
        };
        if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void writeOutputs(const std::vector<OutputTarget>& targets, bool force) {
  std::vector<PendingFile> files;
  std::vector<std::pair<OutputPlace, const std::string*>> inPlace;
  for (const OutputTarget& target : targets) {
    OutputPlace where = outputPlace(target.path);
    if (where.kind == OutputKind::replaced || where.kind == OutputKind::created)
      files.push_back(PendingFile{std::move(where), &target.bytes, {}, 0, 0, PendingFile::Placed::not_yet});
    else
      inPlace.emplace_back(std::move(where), &target.bytes);
  }
  // Every file complete beside its name first.
  for (PendingFile& file : files)
    if (const int error = writeTemporary(file)) {
      takeBack(files);
      throw cannotWrite(file.place.path, error);
    }
  {
    // Then all renamed, or none: no signal ends the run half-way.
    const wholefile::HeldSignals held;
    for (PendingFile& file : files)
      if (const int error = place(file, force)) {
        takeBack(files);
        if (error == EEXIST) throw CommandError::usage(quoted(file.place.path) + " exists; give --force to replace it");
        throw cannotWrite(file.place.path, error);
      }
  }
  // Devices, FIFOs and standard output cannot be taken back: they come
  // last, and while they fail the files can still be.
  for (const auto& [where, bytes] : inPlace)
    if (const int error = writeInPlace(where, *bytes)) {
      takeBack(files);
      throw cannotWrite(where.path, error);
    }
  // The old files, kept until now under the temporary names.
  for (PendingFile& file : files)
    if (file.placed == PendingFile::Placed::exchanged) wholefile::removeTemporary(file.temporary);
}

}  // namespace predsel
