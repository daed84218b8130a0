#include "predsel/input/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "predsel/command_error.h"

namespace predsel {
namespace {

CommandError cannotRead(const std::string& name, int error) {
  return CommandError::failed(name + ": cannot read: " + std::strerror(error));
}

CommandError lineTooLong(const std::string& name, const std::string& bytes, std::size_t lineStart) {
  const auto line = static_cast<std::size_t>(
                        std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n')) +
                    1;
  return CommandError::failed(placeOf(name, line) + ": the line is longer than " + std::to_string(longestLine >> 20) +
                              " MiB without a line end; is this a text file?");
}

// Reads `fd` to its end; the error number of a failed read, or 0.  A line
// longer than longestLine is refused as it arrives, so that an input with no
// line end (a device that never ends, a binary file) costs a bounded amount
// of memory instead of all of it.
int readAll(int fd, const std::string& name, std::string& bytes) {
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    bytes.reserve(static_cast<std::size_t>(status.st_size));
  char block[1 << 16];
  std::size_t lineStart = 0;
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    const auto length = static_cast<std::size_t>(got);
    for (std::size_t k = length; k > 0; --k) {
      if (block[k - 1] == '\n') {
        lineStart = bytes.size() + k;
        break;
      }
    }
    bytes.append(block, length);
    if (bytes.size() - lineStart > longestLine) throw lineTooLong(name, bytes, lineStart);
  }
}
}  // namespace

std::string sourceName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

SourceText readSource(const std::string& path) {
  SourceText source{sourceName(path), {}};
  if (path == "-") {
    if (const int error = readAll(STDIN_FILENO, source.name, source.bytes)) throw cannotRead(source.name, error);
    return source;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw cannotRead(source.name, errno);
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (const int error = readAll(fd, source.name, source.bytes)) throw cannotRead(source.name, error);
  return source;
}

}  // namespace predsel
