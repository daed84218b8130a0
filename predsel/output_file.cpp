#include "predsel/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "predsel/input_error.h"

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
  if (fd < 0) throw InputError::data("cannot write " + predsel::quoted(target.path) + ": " + reason());
  // mkstemp makes the file private; a report is an ordinary file.
  ::fchmod(fd, 0666 & ~currentUmask());
  const bool written = writeAll(fd, target.bytes);
  const std::string failure = written ? std::string() : reason();
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temporary.c_str());
    throw InputError::data("cannot write " + predsel::quoted(target.path) + ": " + (written ? reason() : failure));
  }
  // Without force, link() refuses a name that exists, whatever it is, in
  // one step; with force, rename() replaces the name itself, a link
  // included, never the file a link points to.
  const bool placed = force ? ::rename(temporary.c_str(), target.path.c_str()) == 0
                            : ::link(temporary.c_str(), target.path.c_str()) == 0;
  const std::string why = placed ? std::string() : reason();
  const bool existed = !placed && errno == EEXIST;
  if (!force || !placed) ::unlink(temporary.c_str());
  if (existed) throw InputError::usage(predsel::quoted(target.path) + " exists; give --force to replace it");
  if (!placed) throw InputError::data("cannot write " + predsel::quoted(target.path) + ": " + why);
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

void checkOutputPaths(const std::vector<std::string>& paths, bool force) {
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const std::string& path = paths[k];
    if (path == "-") continue;
    for (std::size_t j = 0; j < k; ++j)
      if (paths[j] == path) throw InputError::usage(predsel::quoted(path) + " is named for two outputs");
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) throw InputError::usage(predsel::quoted(path) + " is a folder");
      if (!force) throw InputError::usage(predsel::quoted(path) + " exists; give --force to replace it");
      // A device, a pipe or a socket is never replaced by a file.
      if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        throw InputError::usage(predsel::quoted(path) + " is not a regular file");
    }
    struct stat folder;
    if (::stat(folderOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
      throw InputError::usage("no folder for " + predsel::quoted(path));
  }
}

void writeOutputs(const std::vector<OutputTarget>& targets, bool force) {
  // The files first: standard output, which cannot be taken back, only
  // once every file is in place.
  for (const OutputTarget& target : targets)
    if (target.path != "-") writeFile(target, force);
  for (const OutputTarget& target : targets)
    if (target.path == "-" && !writeAll(STDOUT_FILENO, target.bytes))
      throw InputError::data("cannot write the report to standard output: " + reason());
}

}  // namespace predsel
