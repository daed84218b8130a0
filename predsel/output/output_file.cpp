#include "predsel/output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "predsel/command_error.h"

namespace predsel {

namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason() { return std::strerror(errno); }

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

void writeFile(const OutputTarget& target, bool force) {
  // A temporary file in the same folder, so that the final step is a link
  // or a rename within one file system.
  std::string temporary = folderOf(target.path) + "/.predsel-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw CommandError::failed("cannot write " + predsel::quoted(target.path) + ": " + reason());
  // mkstemp makes the file private; a report is an ordinary file.
  ::fchmod(fd, 0666 & ~currentUmask());
  const bool written = writeAll(fd, target.bytes);
  const std::string failure = written ? std::string() : reason();
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temporary.c_str());
    throw CommandError::failed("cannot write " + predsel::quoted(target.path) + ": " + (written ? reason() : failure));
  }
  // Without force, link() refuses a name that exists, whatever it is, in
  // one step; with force, rename() replaces the name itself, a link
  // included, never the file a link points to.
  const bool placed = force ? ::rename(temporary.c_str(), target.path.c_str()) == 0
                            : ::link(temporary.c_str(), target.path.c_str()) == 0;
  const std::string why = placed ? std::string() : reason();
  const bool existed = !placed && errno == EEXIST;
  if (!force || !placed) ::unlink(temporary.c_str());
  if (existed) throw CommandError::usage(predsel::quoted(target.path) + " exists; give --force to replace it");
  if (!placed) throw CommandError::failed("cannot write " + predsel::quoted(target.path) + ": " + why);
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

// What a name will write to: the file it names when there is one, else its
// folder and its last component, so that "./r.svg", "a/../r.svg" and
// "r.svg" are seen as one output before anything is written.
struct OutputIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string entry;  // empty for a file that exists

  bool operator==(const OutputIdentity&) const = default;
};

std::string lastComponentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void checkOutputPaths(const std::vector<std::string>& paths, bool force) {
  std::vector<OutputIdentity> seen;
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const std::string& path = paths[k];
    if (path == "-") continue;
    for (std::size_t j = 0; j < k; ++j)
      if (paths[j] == path) throw CommandError::usage(predsel::quoted(path) + " is named for two outputs");
    struct stat st;
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists) {
      if (S_ISDIR(st.st_mode)) throw CommandError::usage(predsel::quoted(path) + " is a folder");
      if (!force) throw CommandError::usage(predsel::quoted(path) + " exists; give --force to replace it");
      // A device, a pipe or a socket is never replaced by a file.
      if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        throw CommandError::usage(predsel::quoted(path) + " is not a regular file");
    }
    struct stat folder;
    if (::stat(folderOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
      throw CommandError::usage("no folder for " + predsel::quoted(path));
    const OutputIdentity identity = exists ? OutputIdentity{st.st_dev, st.st_ino, {}}
                                           : OutputIdentity{folder.st_dev, folder.st_ino, lastComponentOf(path)};
    if (std::find(seen.begin(), seen.end(), identity) != seen.end())
      throw CommandError::usage(predsel::quoted(path) + " is named for two outputs");
    seen.push_back(identity);
  }
}

void writeOutputs(const std::vector<OutputTarget>& targets, bool force) {
  // The files first: standard output, which cannot be taken back, only
  // once every file is in place.
  for (const OutputTarget& target : targets)
    if (target.path != "-") writeFile(target, force);
  for (const OutputTarget& target : targets)
    if (target.path == "-" && !writeAll(STDOUT_FILENO, target.bytes))
      throw CommandError::failed("cannot write the report to standard output: " + reason());
}

}  // namespace predsel
