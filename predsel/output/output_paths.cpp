#include "predsel/output/output_paths.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "predsel/command_error.h"

namespace predsel {

namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastComponentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The names of the standard output and error themselves: writing them is
// writing the descriptor, never opening (and so cutting or replacing) the
// file it may be.
int standardStreamNamed(const std::string& path) {
  if (path == "-") return 1;
  for (const int fd : {1, 2}) {
    const std::string number = std::to_string(fd);
    if (path == "/dev/fd/" + number || path == "/proc/self/fd/" + number) return fd;
  }
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  return 0;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

CommandError unusable(const std::string& path, const std::string& why) {
  return CommandError::usage(quoted(path) + " " + why);
}

// What a name will write to: the file it names when there is one, else its
// folder and its last component, so that "./r.svg", "a/../r.svg" and
// "r.svg" are seen as one output before anything is written.
struct OutputIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string entry;  // empty for a file that exists

  bool operator==(const OutputIdentity&) const = default;
};

// Standard output may take several outputs one after another, as it always
// could ("-o - --csv -"), and so may a character device (/dev/null); what
// the standard streams lead to is checked against the files replaced.
std::optional<OutputIdentity> identityOf(const OutputPlace& place) {
  if (place.kind == OutputKind::standardStream) return std::nullopt;
  struct stat st;
  if (place.kind != OutputKind::created &&
      (::stat(place.path.c_str(), &st) == 0 || ::lstat(place.path.c_str(), &st) == 0)) {
    if (S_ISCHR(st.st_mode)) return std::nullopt;
    return OutputIdentity{st.st_dev, st.st_ino, {}};
  }
  struct stat folder {};
  ::stat(folderOf(place.path).c_str(), &folder);
  return OutputIdentity{folder.st_dev, folder.st_ino, lastComponentOf(place.path)};
}

// The files the run reads, by device and inode; standard input counts
// when it is read and is a file.
std::vector<struct stat> inputFiles(const std::vector<std::string>& inputs) {
  std::vector<struct stat> files;
  for (const std::string& input : inputs) {
    struct stat st;
    if (input.empty()) continue;
    if (input == "-" ? ::fstat(STDIN_FILENO, &st) == 0 : ::stat(input.c_str(), &st) == 0) files.push_back(st);
  }
  return files;
}

void checkFolder(const std::string& path) {
  struct stat folder;
  if (::stat(folderOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
    throw CommandError::usage("no folder for " + quoted(path));
  // A read-only file system or a folder of someone else's refuses the
  // temporary file: found now, not after the search.
  if (::access(folderOf(path).c_str(), W_OK | X_OK) != 0)
    throw CommandError::failed("cannot write " + quoted(path) + ": " + std::strerror(errno));
}

void checkReplaced(const OutputPlace& place, bool force, const std::vector<struct stat>& inputs,
                   bool reportOnStandardOutput) {
  // What no --force may replace is said first, so that the message never
  // suggests it.
  if (!place.oldKnown) {
    if (!force) throw unusable(place.path, "exists; give --force to replace it");
    return;  // a link that leads nowhere: the link itself is replaced
  }
  for (const struct stat& input : inputs)
    if (sameFile(input, place.old)) throw unusable(place.path, "is an input of this run; it is never written");
  struct stat stream;
  if (reportOnStandardOutput && ::fstat(STDOUT_FILENO, &stream) == 0 && sameFile(stream, place.old))
    throw unusable(place.path,
                   "is the standard output the report goes to; give the report a name with -o, or "
                   "write this output elsewhere");
  if (::fstat(STDERR_FILENO, &stream) == 0 && sameFile(stream, place.old))
    throw unusable(place.path, "is the standard error that messages go to; write this output elsewhere");
  if (!force) throw unusable(place.path, "exists; give --force to replace it");
  // Replacing another user's file would give it to this one; refused
  // rather than taken (the superuser keeps the owner).
  if (::geteuid() != 0 && place.old.st_uid != ::geteuid())
    throw unusable(place.path, "belongs to another user; it is not replaced");
}

}  // namespace

OutputPlace outputPlace(const std::string& path) {
  OutputPlace place;
  place.path = path;
  if (const int fd = standardStreamNamed(path)) {
    place.kind = OutputKind::standardStream;
    place.descriptor = fd;
    return place;
  }
  struct stat link;
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) throw CommandError::usage("cannot write " + quoted(path) + ": " + std::strerror(errno));
    place.kind = OutputKind::created;
    return place;
  }
  place.oldKnown = ::stat(path.c_str(), &place.old) == 0;
  const mode_t mode = place.oldKnown ? place.old.st_mode : link.st_mode;
  if (S_ISDIR(mode)) throw unusable(path, "is a folder");
  if (S_ISBLK(mode)) throw unusable(path, "is a block device; it is never written");
  if (S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode)) {
    place.kind = OutputKind::inPlace;
    return place;
  }
  place.kind = OutputKind::replaced;
  return place;
}

void checkOutputPaths(const std::vector<std::string>& paths, bool force, const std::vector<std::string>& inputs) {
  const std::vector<struct stat> inputStatus = inputFiles(inputs);
  std::vector<OutputPlace> places;
  for (const std::string& path : paths) places.push_back(outputPlace(path));
  const bool reportOnStandardOutput = std::any_of(places.begin(), places.end(), [](const OutputPlace& p) {
    return p.kind == OutputKind::standardStream && p.descriptor == 1;
  });
  // Standard output appended to the data file (">> in.csv") would add the
  // report to the run's own input.
  struct stat stream;
  if (reportOnStandardOutput && ::fstat(STDOUT_FILENO, &stream) == 0 && S_ISREG(stream.st_mode))
    for (const struct stat& input : inputStatus)
      if (sameFile(input, stream))
        throw CommandError::usage("standard output is an input of this run; give the report a name with -o");
  std::vector<OutputIdentity> seen;
  for (std::size_t k = 0; k < places.size(); ++k) {
    const OutputPlace& place = places[k];
    for (std::size_t j = 0; j < k; ++j)
      if (paths[j] == place.path && place.kind != OutputKind::standardStream)
        throw unusable(place.path, "is named for two outputs");
    if (place.kind == OutputKind::replaced) checkReplaced(place, force, inputStatus, reportOnStandardOutput);
    if (place.kind == OutputKind::replaced || place.kind == OutputKind::created) checkFolder(place.path);
    const std::optional<OutputIdentity> identity = identityOf(place);
    if (!identity) continue;
    if (std::find(seen.begin(), seen.end(), *identity) != seen.end())
      throw unusable(place.path, "is named for two outputs");
    seen.push_back(*identity);
  }
}

}  // namespace predsel
