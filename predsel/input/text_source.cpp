#include "predsel/input/text_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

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

// Room asked for at once, however large the file says it is: a sparse
// file of 100 GB is mostly one line of NUL bytes, refused once its first
// line passes longestLine.
constexpr std::size_t largestReservation = longestLine;

// Waits until a non-blocking descriptor (a pipe another program set so)
// has bytes or its end; false when it cannot be waited on.
bool awaitInput(int fd) {
  struct pollfd ready {
    fd, POLLIN, 0
  };
  return ::poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

// Reads `fd` to its end; the error number of a failed read, or 0.  A line
// longer than longestLine is refused as it arrives, byte for byte, so that
// an input with no line end (a device that never ends, a binary file)
// costs a bounded amount of memory instead of all of it.
int readAll(int fd, const std::string& name, std::string& bytes) {
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    bytes.reserve(std::min(static_cast<std::size_t>(status.st_size), largestReservation));
  char block[1 << 16];
  std::size_t lineStart = 0;
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && awaitInput(fd)) continue;
      return errno;
    }
    const auto length = static_cast<std::size_t>(got);
    const std::size_t before = bytes.size();
    bytes.append(block, length);
    for (const char* end = static_cast<const char*>(std::memchr(block, '\n', length)); end != nullptr;
         end =
             static_cast<const char*>(std::memchr(end + 1, '\n', length - static_cast<std::size_t>(end + 1 - block)))) {
      const std::size_t at = before + static_cast<std::size_t>(end - block);
      if (at - lineStart > longestLine) throw lineTooLong(name, bytes, lineStart);
      lineStart = at + 1;
    }
    if (bytes.size() - lineStart > longestLine) throw lineTooLong(name, bytes, lineStart);
  }
}

// readAll, with running out of memory said for the file it happened on.
int readWhole(int fd, const std::string& name, std::string& bytes) {
  try {
    return readAll(fd, name, bytes);
  } catch (const std::bad_alloc&) {
    const std::size_t held = bytes.size();
    std::string().swap(bytes);
    throw CommandError::failed(name + ": out of memory after reading " + std::to_string(held >> 20) +
                               " MiB of it; is it too large for this machine?");
  }
}
}  // namespace

std::string sourceName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

SourceText readSource(const std::string& path) {
  SourceText source{sourceName(path), {}};
  if (path == "-") {
    if (const int error = readWhole(STDIN_FILENO, source.name, source.bytes)) throw cannotRead(source.name, error);
    return source;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw cannotRead(source.name, errno);
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (const int error = readWhole(fd, source.name, source.bytes)) throw cannotRead(source.name, error);
  return source;
}

}  // namespace predsel
