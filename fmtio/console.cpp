#include "fmtio/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fmtio/status.h"

namespace fmtio::detail {

namespace {

class ProcessStreams final : public StandardStreams {
 public:
  // Descriptors 0, 1 and 2 are taken before any unit is connected: one that
  // the program was started without is opened on /dev/null, so that no file
  // the library opens later can land on it and receive the console's bytes.
  // Output meant for a standard output that was closed is lost all the
  // same, and is refused as such.
  ProcessStreams() {
    for (int fd = 0; fd < 3; ++fd) {
      if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
      closedAtStart_[fd] = true;
      int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
      }
    }
  }
  long readInput(char* buffer, std::size_t capacity) override {
    for (;;) {
      ssize_t n = ::read(0, buffer, capacity);
      if (n < 0 && errno == EINTR) continue;
      return static_cast<long>(n);
    }
  }
  bool writeBytes(int stream, const char* bytes, std::size_t count) override {
    if (closedAtStart_[stream]) {
      errno = EBADF;
      return false;
    }
    while (count > 0) {
      ssize_t n = ::write(stream, bytes, count);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes += n;
      count -= static_cast<std::size_t>(n);
    }
    return true;
  }
  // Asked once per stream: a system call per record would undo the buffering.
  bool isTerminal(int stream) override {
    if (terminal_[stream] < 0) terminal_[stream] = ::isatty(stream) == 1 ? 1 : 0;
    return terminal_[stream] == 1;
  }

 private:
  int terminal_[3] = {-1, -1, -1};
  bool closedAtStart_[3] = {false, false, false};
};

ProcessStreams processStreams;
StandardStreams* current = &processStreams;

// Redirected output collects this much before a system call; a terminal is
// flushed after every record instead.
constexpr std::size_t streamBufferSize = 8192;
// Never destroyed, so that output written while the process exits is kept.
std::string* const pending = new std::string[3];
// The first failed write of each stream: bytes were lost, and every later
// flush says so, the last one at the program's end included.
IoStatus lost[3] = {0, 0, 0};

}  // namespace

void useStreams(StandardStreams* s) { current = s ? s : &processStreams; }
StandardStreams& streams() { return *current; }

IoStatus writeFailure(int systemError) {
  return systemError == ENOSPC || systemError == EDQUOT ? IoStatus(errDiskFull) : IoStatus(errWriteRefused);
}

IoStatus flushStream(int stream) {
  std::string& p = pending[stream];
  if (p.empty() || lost[stream] != 0) {
    p.clear();
    return lost[stream];
  }
  bool ok = current->writeBytes(stream, p.data(), p.size());
  int systemError = errno;
  p.clear();
  if (!ok) lost[stream] = writeFailure(systemError);
  return lost[stream];
}

IoStatus putBytes(int stream, std::string_view bytes) {
  std::string& p = pending[stream];
  p.append(bytes);
  return p.size() >= streamBufferSize ? flushStream(stream) : IoStatus(0);
}

IoStatus flushStandardStreams() {
  IoStatus a = flushStream(1);
  IoStatus b = flushStream(2);
  return a ? a : b;
}

void discardStreamBuffers() {
  for (int i = 0; i < 3; ++i) {
    pending[i].clear();
    lost[i] = 0;
  }
}

// ---------------------------------------------------------------------------

void ConsoleConnection::attach(Endpoint endpoint, int descriptor) {
  endpoint_ = endpoint;
  descriptor_ = descriptor;
  reset();
}

void ConsoleConnection::reset() {
  lineOpen = false;
  continueLine = false;
  position_ = end_ = 0;
  record_.clear();
}

bool ConsoleConnection::inputIsTerminal() {
  if (endpoint_ == Endpoint::standard) return current->isTerminal(0);
  return endpoint_ == Endpoint::descriptor && ::isatty(descriptor_) == 1;
}

bool ConsoleConnection::outputIsTerminal() {
  if (endpoint_ == Endpoint::standard) return current->isTerminal(1);
  return true;  // standard error and devices: every record goes out at once
}

IoStatus ConsoleConnection::write(std::string_view bytes) {
  switch (endpoint_) {
    case Endpoint::standard: return putBytes(1, bytes);
    case Endpoint::error: return putBytes(2, bytes);
    case Endpoint::null: return 0;
    case Endpoint::descriptor:
      while (!bytes.empty()) {
        ssize_t n = ::write(descriptor_, bytes.data(), bytes.size());
        if (n < 0) {
          if (errno == EINTR) continue;
          return writeFailure(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
      }
      return 0;
  }
  return 0;
}

IoStatus ConsoleConnection::flush() {
  switch (endpoint_) {
    case Endpoint::standard: return flushStream(1);
    case Endpoint::error: return flushStream(2);
    default: return 0;
  }
}

IoStatus ConsoleConnection::emitRecord(std::string_view record, bool stoppedAtBackslash) {
  if (record.empty()) record = " ";
  IoStatus status = 0;
  if (continueLine) {
    status = write(record);
  } else {
    std::string_view control;
    switch (record[0]) {
      case '0': control = lineOpen ? "\r\n\r\n" : "\r\n"; break;
      case '1': control = "\r\n\f\b \r"; break;
      case '+': control = "\r"; break;
      default: control = lineOpen ? "\r\n" : ""; break;
    }
    status = write(control);
    if (status == 0) status = write(record.substr(1));
  }
  lineOpen = true;
  continueLine = stoppedAtBackslash;
  if (status == 0 && outputIsTerminal()) status = flush();
  return status;
}

IoStatus ConsoleConnection::endOpenLine() {
  if (!lineOpen) return 0;
  lineOpen = false;
  continueLine = false;
  return write("\r\n");
}

IoStatus ConsoleConnection::startRead() {
  IoStatus status = 0;
  if (lineOpen && !continueLine) {
    status = write("\r\n");
    lineOpen = false;
  }
  continueLine = false;
  return status;
}

long ConsoleConnection::fill(IoStatus& outputStatus) {
  // Whatever was written must be on the screen before the program waits
  // for the keyboard.
  outputStatus = flushStream(1);
  flushStream(2);  // standard error's records were checked as they were written
  position_ = end_ = 0;
  if (outputStatus != 0) return -1;
  long n = -1;
  if (endpoint_ == Endpoint::standard) {
    n = current->readInput(line_, bufferSize);
  } else if (endpoint_ == Endpoint::descriptor) {
    do {
      n = static_cast<long>(::read(descriptor_, line_, bufferSize));
    } while (n < 0 && errno == EINTR);
  } else {
    n = 0;
  }
  if (n > 0) end_ = static_cast<int>(n);
  return n;
}

IoStatus ConsoleConnection::readLine(std::string_view& data) {
  record_.clear();
  bool lineEnded = false;
  if (inputIsTerminal()) {
    // One read is one typed line.
    if (position_ == end_) {
      IoStatus shown = 0;
      long n = fill(shown);
      if (shown != 0) return shown;
      if (n < 0) return errReadFailure;
      if (n == 0) return endOfFile;
      if (n == bufferSize && line_[bufferSize - 1] != '\n') {
        // The rest of the typed line goes with the failed READ.
        for (;;) {
          long more = fill(shown);
          if (more <= 0 || std::memchr(line_, '\n', static_cast<std::size_t>(more))) break;
        }
        position_ = end_ = 0;
        return errConsoleLineTooLong;
      }
    }
    const char* start = line_ + position_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end_ - position_)));
    int stop = lf ? static_cast<int>(lf - line_) : end_;
    record_.assign(start, static_cast<std::size_t>(stop - position_));
    lineEnded = lf != nullptr;
    position_ = lf ? stop + 1 : end_;
  } else {
    // Redirected: the bytes may hold several lines, or part of a long one.
    bool any = false;
    for (;;) {
      if (position_ == end_) {
        IoStatus shown = 0;
        long n = fill(shown);
        if (shown != 0) return shown;
        if (n < 0) return errReadFailure;
        if (n == 0) break;
      }
      any = true;
      const char* start = line_ + position_;
      const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end_ - position_)));
      int stop = lf ? static_cast<int>(lf - line_) : end_;
      record_.append(start, static_cast<std::size_t>(stop - position_));
      if (beyondRecordLimit(record_)) return errRecordTooLong;
      if (lf) {
        position_ = stop + 1;
        lineEnded = true;
        break;
      }
      position_ = end_;
    }
    if (!any) return endOfFile;
  }
  if (lineEnded) {
    if (!record_.empty() && record_.back() == '\r') record_.pop_back();
    if (!record_.empty() && record_.back() == '\x1a') return endOfFile;
  } else {
    // Ctrl-Z and NUL bytes at the very end of the input are not data.
    while (!record_.empty() && (record_.back() == '\x1a' || record_.back() == '\0')) record_.pop_back();
    if (record_.empty()) return endOfFile;
  }
  std::size_t cr = record_.find('\r');
  data = std::string_view(record_).substr(0, cr);
  return 0;
}

// ---------------------------------------------------------------------------

void Console::configure(bool single) {
  output_.attach(Endpoint::standard);
  separateInput_.attach(Endpoint::standard);
  input_ = single ? &output_ : &separateInput_;
}

Console& console() {
  static Console& instance = *new Console;
  return instance;
}

}  // namespace fmtio::detail
