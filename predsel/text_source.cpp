/*
 * Reads a whole file, or standard input for the path "-", into memory, paired with the name that
 * messages use. A failed open or read leaves readSource as an InputError with the system's reason.
 */
#include "predsel/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "predsel/input_error.h"

namespace predsel {
namespace {

InputError cannotRead(const std::string& name, int error) {
  return InputError::data(name + ": cannot read: " + std::strerror(error));
}

// Reads `fd` to its end; the error number of a failed read, or 0.
int readAll(int fd, std::string& bytes) {
  struct stat status {};
  // The size only reserves memory; the loop reads until read returns 0, so a pipe or a file that
  // has grown is still read to its end.
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    bytes.reserve(static_cast<std::size_t>(status.st_size));
  char block[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got == 0) return 0;
    if (got < 0) {
      // A signal came before any byte was read: try again.
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::string sourceName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

SourceText readSource(const std::string& path) {
  SourceText source{sourceName(path), {}};
  if (path == "-") {
    if (const int error = readAll(STDIN_FILENO, source.bytes)) throw cannotRead(source.name, error);
    return source;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw cannotRead(source.name, errno);
  // Held as a value, so close can run before the throw and cannot overwrite the error number.
  const int error = readAll(fd, source.bytes);
  close(fd);
  if (error) throw cannotRead(source.name, error);
  return source;
}

}  // namespace predsel
