#include "fmtio/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "fmtio/replacement.h"

namespace fmtio::detail {

namespace {

std::string_view trim(std::string_view s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (std::toupper(x) != std::toupper(y)) return false;
  }
  return true;
}

bool isConsoleUnit(UnitNumber unit) { return unit == starUnit || unit == 0 || unit == 5 || unit == 6; }

void setUpConsole(Library& lib) {
  console().configure(streams().isTerminal(0) && streams().isTerminal(1));
  Connection& c = lib.console;
  c.unit = 0;
  c.name = "CON";
  c.device = Device::console;
  c.consoleLike = true;
  c.consoleInput = &console().input();
  c.consoleOutput = &console().output();
}

Connection* lookup(UnitNumber unit) {
  for (auto& slot : library().slots)
    if (slot && slot->unit == unit) return slot.get();
  return nullptr;
}

// Output refused while a READ starts or waits for the keyboard (the flush
// before it) is lost output, whatever the READ asked to have returned: the
// run ends with the report of the console's WRITE.
IoStatus outputChecked(IoStatus status) {
  if (status == errWriteRefused || status == errDiskFull)
    failStatement(Statement::write, &library().console, status, {});
  return status;
}

// Device names are recognised in the part of the name before its last
// period: "con", "CON.DAT" and "Nul.x" are devices, "my.con" is a file.
Device deviceNamed(std::string_view name) {
  std::size_t dot = name.rfind('.');
  std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  if (stem.size() != 3 && stem.size() != 4) return Device::diskFile;
  struct Entry {
    const char* name;
    Device device;
  };
  static const Entry table[] = {{"CON", Device::console},  {"USER", Device::console}, {"PRN", Device::printer},
                                {"LPT1", Device::printer}, {"ERR", Device::error},    {"NUL", Device::null},
                                {"AUX", Device::serial},   {"COM1", Device::serial},  {"LINE", Device::serial}};
  for (const Entry& e : table)
    if (equalIgnoringCase(stem, e.name)) return e.device;
  return Device::diskFile;
}

IoStatus openFailure(int systemError) {
  switch (systemError) {
    case ENOENT: return errFileNotFound;
    case EEXIST: return errFileExists;
    case EMFILE:
    case ENFILE: return errTooManyOpenFiles;
    case ENAMETOOLONG:
    case ENOTDIR:
    case ELOOP:
    case EINVAL:
    case EILSEQ: return errInvalidFileName;
    default: return errAccessDenied;
  }
}

// Read and write if the system allows it, else read only, else write only.
int openWithFallBack(const std::string& path, int creation, IoStatus& status) {
  static const int modes[] = {O_RDWR, O_RDONLY, O_WRONLY};
  int fd = -1;
  for (int mode : modes) {
    do {
      fd = ::open(path.c_str(), mode | creation | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) break;
    if (errno != EACCES && errno != EPERM && errno != EROFS && errno != ETXTBSY && errno != EISDIR) break;
  }
  if (fd < 0) status = openFailure(errno);
  return fd;
}

enum class OpenStatus : std::uint8_t { old, fresh, scratch, unknown };

bool keyword(std::string_view text, std::string_view word) { return equalIgnoringCase(trim(text), word); }

// The next program argument not yet taken, else the file-name prompt.
IoStatus blankName(UnitNumber unit, std::string& name) {
  Library& lib = library();
  while (lib.nextArgument < lib.arguments.size()) {
    std::string_view argument = lib.arguments[lib.nextArgument++];
    name = trim(argument.substr(0, 80));
    if (!name.empty()) return 0;
  }
  ConsoleConnection& out = console().output();
  ConsoleConnection& in = console().input();
  for (;;) {
    out.endOpenLine();
    out.write("File name missing or blank - please enter file name\r\n");
    out.write("UNIT " + (unit == starUnit ? std::string("*") : std::to_string(unit)) + "? ");
    // The answer is typed right after the question.
    out.lineOpen = true;
    out.continueLine = false;
    std::string_view line;
    IoStatus status = outputChecked(in.readLine(line));
    in.finishRead();
    if (status != 0) return status;
    name = trim(line.substr(0, 79));
    if (!name.empty()) return 0;
  }
}

IoStatus diskFlush(Connection& c) {
  const char* bytes = c.buffer;
  std::size_t left = static_cast<std::size_t>(c.end);
  c.end = 0;
  while (left > 0) {
    ssize_t n = ::write(c.descriptor, bytes, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      c.writeFailed = true;
      return writeFailure(errno);
    }
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

IoStatus diskPut(Connection& c, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t room = static_cast<std::size_t>(Connection::diskBufferSize - c.end);
    std::size_t k = std::min(room, bytes.size());
    std::memcpy(c.buffer + c.end, bytes.data(), k);
    c.end += static_cast<int>(k);
    bytes.remove_prefix(k);
    if (c.end == Connection::diskBufferSize) {
      if (IoStatus status = diskFlush(c)) return status;
    }
  }
  return 0;
}

IoStatus diskNextRecord(Connection& c, std::string_view& data) {
  c.record.clear();
  bool any = false;
  bool lineEnded = false;
  for (;;) {
    if (c.position == c.end) {
      ssize_t n;
      do {
        n = ::read(c.descriptor, c.buffer, Connection::diskBufferSize);
      } while (n < 0 && errno == EINTR);
      if (n < 0) return errReadFailure;
      c.position = 0;
      c.end = static_cast<int>(n);
      c.bufferEndOffset += n;
      if (n == 0) break;
    }
    any = true;
    const char* start = c.buffer + c.position;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(c.end - c.position)));
    int stop = lf ? static_cast<int>(lf - c.buffer) : c.end;
    c.record.append(start, static_cast<std::size_t>(stop - c.position));
    if (beyondRecordLimit(c.record)) return errRecordTooLong;
    if (lf) {
      c.position = stop + 1;
      lineEnded = true;
      break;
    }
    c.position = c.end;
  }
  if (!lineEnded) {
    // Ctrl-Z and NUL bytes at the very end of the file are not data.
    while (!c.record.empty() && (c.record.back() == '\x1a' || c.record.back() == '\0')) c.record.pop_back();
    any = any && !c.record.empty();
  }
  if (!any) {
    c.endOfFile = true;
    return endOfFile;
  }
  data = std::string_view(c.record).substr(0, c.record.find('\r'));
  return 0;
}

IoStatus closeConnection(Connection& c) {
  IoStatus status = 0;
  if (c.consoleLike) {
    if (c.consoleOutput) {
      status = c.consoleOutput->endOpenLine();
      IoStatus flushed = c.consoleOutput->flush();
      if (status == 0) status = flushed;
    }
    if (c.ownDevice && c.ownDevice->descriptor() >= 0) ::close(c.ownDevice->descriptor());
  } else {
    if (c.writeMode) status = diskFlush(c);
    ::close(c.descriptor);
    if (c.scratch) ::unlink(c.name.c_str());
    // After a failed write (a full disk) an old file is kept whole rather
    // than replaced by a fragment; a name that did not exist keeps what was
    // written, as any closed file does.
    if (!c.temporaryName.empty() && c.writeFailed && c.replacesOldFile) {
      abandonReplacement(c.temporaryName);
    } else if (!c.temporaryName.empty()) {
      IoStatus renamed = finishReplacement(c.temporaryName, c.name);
      if (status == 0) status = renamed;
    }
  }
  for (auto& slot : library().slots)
    if (slot.get() == &c) slot.reset();
  return status;
}

// A file that can only be read without blocking a writer's end of file:
// a FIFO, a character device, /dev/fd/N of a pipe.  Opened read and write,
// the connection would itself hold the write end, and a READ would wait
// for ever instead of meeting end of file when the writer is done.
bool onlyReadable(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

bool isSymbolicLink(const std::string& name) {
  struct stat info;
  return ::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool sameFile(const Connection& a, const Connection& b) {
  return a.identified && b.identified && a.fileDevice == b.fileDevice && a.fileInode == b.fileInode;
}

constexpr const char* linkRefused = "file is a symbolic link";

// An existing file: read and write as the system allows, except one opened
// OLD (a file that is to be read) that is only readable, which is opened for
// reading and reopened for writing when a WRITE comes.  Opened UNKNOWN (a
// file that is to be written), a FIFO is opened for writing too: for
// reading only, its open would wait for a writer that never comes.
int openExisting(Connection& c, OpenStatus how, int noFollow, IoStatus& failure) {
  if (how != OpenStatus::old || !onlyReadable(c.name)) return openWithFallBack(c.name, noFollow, failure);
  int fd;
  do {
    fd = ::open(c.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | noFollow);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) failure = openFailure(errno);
  c.reopenForWriting = fd >= 0;
  return fd;
}

IoStatus reopenForWriting(Connection& c) {
  int fd;
  do {
    fd = ::open(c.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return writeFailure(errno);
  ::close(c.descriptor);
  c.descriptor = fd;
  c.reopenForWriting = false;
  return 0;
}

// Opens the disk file of `c` by its OPEN status.  An existing file keeps
// its descriptor (a WRITE at its start later replaces it whole); a file
// that UNKNOWN finds missing is written as a replacement from the start,
// so another run creating the same name in between is no failure, and the
// name appears only when the unit is closed.  NEW and SCRATCH create the
// name itself, exclusively.
IoStatus openDiskFile(Connection& c, OpenStatus how, bool ownName, const char*& message) {
  const int noFollow = ownName ? O_NOFOLLOW : 0;
  if (ownName && isSymbolicLink(c.name)) {
    message = linkRefused;
    return errAccessDenied;
  }
  IoStatus failure = 0;
  int fd = -1;
  bool created = false;
  switch (how) {
    case OpenStatus::old: fd = openExisting(c, how, noFollow, failure); break;
    case OpenStatus::fresh:
    case OpenStatus::scratch:
      fd = openWithFallBack(c.name, O_CREAT | O_EXCL, failure);
      created = true;
      break;
    case OpenStatus::unknown:
      fd = openExisting(c, how, noFollow, failure);
      if (fd < 0 && failure == errFileNotFound) {
        failure = 0;
        fd = createReplacement(c.name, c.temporaryName, failure);
        created = true;
      }
      break;
  }
  if (fd < 0) {
    // The link appeared after the check above.
    if (ownName && failure == errInvalidFileName && isSymbolicLink(c.name)) message = linkRefused;
    return failure;
  }
  struct stat info;
  if (::fstat(fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      ::close(fd);
      return errAccessDenied;
    }
    // Character devices (/dev/null, a terminal) may serve several units.
    c.identified = c.temporaryName.empty() && !S_ISCHR(info.st_mode);
    c.fileDevice = info.st_dev;
    c.fileInode = info.st_ino;
    // An existing regular file is replaced through a file of its own;
    // a user's symbolic link is written through, as before, and kept.
    c.replaceable =
        how == OpenStatus::unknown && !created && S_ISREG(info.st_mode) && (ownName || !isSymbolicLink(c.name));
  }
  c.descriptor = fd;
  c.writeMode = created;
  c.scratch = how == OpenStatus::scratch;
  return 0;
}

// Writing from the start of a file opened UNKNOWN replaces it whole: the
// records go to a new file beside it, and the old one stays as it was
// until the unit is closed.
IoStatus startReplacement(Connection& c) {
  IoStatus failure = 0;
  int fd = createReplacement(c.name, c.temporaryName, failure, c.descriptor);
  if (fd < 0) return failure == errFileNotFound || failure == errInvalidFileName ? IoStatus(errWriteRefused) : failure;
  ::close(c.descriptor);
  c.descriptor = fd;
  c.replaceable = false;
  c.replacesOldFile = true;
  return 0;
}

}  // namespace

Library& library() {
  // Never destroyed: the units must outlive everything that may still end
  // the run while the process exits.
  static Library& lib = *new Library;
  if (!lib.started) {
    lib.started = true;
    setUpConsole(lib);
  }
  return lib;
}

void resetLibrary(std::vector<std::string> arguments, bool closeFilesSilently) {
  Library& lib = library();
  for (auto& slot : lib.slots) {
    if (slot && closeFilesSilently) {
      if (slot->descriptor >= 0) ::close(slot->descriptor);
      if (!slot->temporaryName.empty()) abandonReplacement(slot->temporaryName);
      if (slot->ownDevice && slot->ownDevice->descriptor() >= 0) ::close(slot->ownDevice->descriptor());
    }
    slot.reset();
  }
  setUpConsole(lib);
  lib.arguments = std::move(arguments);
  lib.nextArgument = 0;
}

void closeEverything() {
  for (auto& slot : library().slots)
    if (slot) closeConnection(*slot);
  console().output().endOpenLine();
  console().input().endOpenLine();
  flushStandardStreams();
}

IoStatus connectUnit(UnitNumber unit, std::string_view fileName, std::string_view status, std::string_view blank,
                     bool ownName, std::string& usedName, const char*& message) {
  Library& lib = library();
  message = nullptr;
  usedName = trim(fileName.substr(0, std::min(fileName.size(), Connection::maxNameLength)));

  OpenStatus how;
  if (trim(status).empty() || keyword(status, "UNKNOWN"))
    how = OpenStatus::unknown;
  else if (keyword(status, "OLD"))
    how = OpenStatus::old;
  else if (keyword(status, "NEW"))
    how = OpenStatus::fresh;
  else if (keyword(status, "SCRATCH"))
    how = OpenStatus::scratch;
  else
    return errInvalidFileName;  // the message covers an unknown OPEN keyword
  bool blankZero;
  if (trim(blank).empty() || keyword(blank, "NULL"))
    blankZero = false;
  else if (keyword(blank, "ZERO"))
    blankZero = true;
  else
    return errInvalidFileName;

  std::string name = usedName;
  if (name.empty()) {
    if (IoStatus s = blankName(unit, name)) return s;
    usedName = name;
  }
  if (name.find('\0') != std::string::npos) return errInvalidFileName;

  Device device = deviceNamed(name);
  if (device != Device::null) {
    for (auto& slot : lib.slots)
      if (slot && slot->unit != unit && equalIgnoringCase(slot->name, name)) return errFileInUse;
  }
  if (Connection* existing = lookup(unit)) {
    if (equalIgnoringCase(existing->name, name)) {
      existing->blankZero = blankZero;
      return 0;
    }
    if (IoStatus s = closeConnection(*existing)) return s;
  }
  auto freeSlot = std::find_if(lib.slots.begin(), lib.slots.end(), [](const auto& s) { return !s; });
  if (freeSlot == lib.slots.end()) return errUnitTableFull;

  auto c = std::make_unique<Connection>();
  c->unit = unit;
  c->name = name;
  c->device = device;
  c->blankZero = blankZero;
  IoStatus failure = 0;
  switch (device) {
    case Device::diskFile: {
      if (IoStatus s = openDiskFile(*c, how, ownName, message)) return s;
      // The same file under another spelling (./NAME, a hard link, a link
      // to it) is still the same file.
      for (auto& slot : lib.slots) {
        if (slot && sameFile(*slot, *c)) {
          ::close(c->descriptor);
          return errFileInUse;
        }
      }
      break;
    }
    case Device::console:
      c->consoleLike = true;
      c->consoleInput = &console().input();
      c->consoleOutput = &console().output();
      break;
    case Device::error:
    case Device::null:
    case Device::printer:
    case Device::serial: {
      c->consoleLike = true;
      c->ownDevice = std::make_unique<ConsoleConnection>();
      if (device == Device::error) {
        c->ownDevice->attach(Endpoint::error);
      } else if (device == Device::null) {
        c->ownDevice->attach(Endpoint::null);
      } else {
        // The system's first printer or serial port; a machine without one
        // fails the OPEN as for a missing file.
        const char* path = device == Device::printer ? "/dev/lp0" : "/dev/ttyS0";
        int fd = openWithFallBack(path, O_NONBLOCK, failure);
        if (fd < 0) return failure;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        c->ownDevice->attach(Endpoint::descriptor, fd);
      }
      c->consoleInput = c->consoleOutput = c->ownDevice.get();
      break;
    }
  }
  *freeSlot = std::move(c);
  return 0;
}

// ---------------------------------------------------------------------------

Connection* unitForTransfer(UnitNumber unit, Direction direction, Statement statement, IoOptions options,
                            IoStatus& status) {
  status = 0;
  if (Connection* c = lookup(unit)) return c;
  if (isConsoleUnit(unit)) return &library().console;
  std::string used;
  const char* message = nullptr;
  IoStatus s = connectUnit(unit, "", direction == Direction::input ? "OLD" : "UNKNOWN", "NULL", false, used, message);
  if (s != 0) {
    status = failStatement(statement, nullptr, s, options, used, message);
    return nullptr;
  }
  return lookup(unit);
}

bool isConsoleLike(const Connection& connection) { return connection.consoleLike; }
bool blanksAreZeros(const Connection& connection) { return connection.blankZero; }

IoStatus beginInput(Connection& c) {
  if (c.consoleLike) return outputChecked(c.consoleInput->startRead());
  if (c.endOfFile) return errAfterEndOfFile;
  if (c.writeMode) {
    IoStatus status = diskFlush(c);
    c.writeMode = false;
    c.position = c.end = 0;
    c.bufferEndOffset = ::lseek(c.descriptor, 0, SEEK_CUR);
    if (status) return status;
  }
  return 0;
}

IoStatus nextRecord(Connection& c, std::string_view& record) {
  if (c.consoleLike) return outputChecked(c.consoleInput->readLine(record));
  return diskNextRecord(c, record);
}

void endInput(Connection& c) {
  if (c.consoleLike) c.consoleInput->finishRead();
}

IoStatus beginOutput(Connection& c) {
  if (c.consoleLike) return 0;
  if (c.endOfFile) return errAfterEndOfFile;
  if (!c.writeMode) {
    if (c.reopenForWriting) {
      if (IoStatus s = reopenForWriting(c)) return s;
    }
    // A file the system let us open for reading only refuses the WRITE
    // here rather than when its buffer is written.
    if ((::fcntl(c.descriptor, F_GETFL) & O_ACCMODE) == O_RDONLY) return errWriteRefused;
    // Writing after opening or reading: whatever follows is lost.
    long long cut = c.bufferEndOffset - (c.end - c.position);
    c.position = c.end = 0;
    if (cut == 0 && c.replaceable) {
      if (IoStatus s = startReplacement(c)) return s;
      c.writeMode = true;
      return 0;
    }
    struct stat info;
    if (::fstat(c.descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
      if (::ftruncate(c.descriptor, cut) != 0) return writeFailure(errno == EINVAL ? EBADF : errno);
      ::lseek(c.descriptor, cut, SEEK_SET);
    }
    c.writeMode = true;
  }
  return 0;
}

IoStatus emitRecord(Connection& c, std::string_view record, bool stoppedAtBackslash) {
  if (c.consoleLike) return c.consoleOutput->emitRecord(record, stoppedAtBackslash);
  if (IoStatus status = diskPut(c, record)) return status;
  return diskPut(c, "\r\n");
}

}  // namespace fmtio::detail

namespace fmtio {

IoStatus openUnit(UnitNumber unit, std::string_view fileName, std::string_view status, std::string_view blank,
                  IoOptions options) {
  std::string used;
  const char* message = nullptr;
  IoStatus s = detail::connectUnit(unit, fileName, status, blank, options.ownName, used, message);
  if (s == 0) return 0;
  // A system limit is no fault of the name: asking for another would not
  // help, so it ends the run whatever the statement asked for.
  if (s == detail::errTooManyOpenFiles) options.returnErrors = false;
  return detail::failStatement(detail::Statement::open, nullptr, s, options, used, message);
}

IoStatus closeUnit(UnitNumber unit, IoOptions options) {
  using namespace detail;
  Connection* c = lookup(unit);
  if (!c) {
    if (!isConsoleUnit(unit)) return 0;
    IoStatus s = console().output().endOpenLine();
    IoStatus f = console().output().flush();
    if (s == 0) s = f;
    return s ? failStatement(Statement::close, &library().console, s, options) : IoStatus(0);
  }
  std::string name = c->name;
  IoStatus s = closeConnection(*c);
  return s ? failStatement(Statement::close, nullptr, s, options, name) : IoStatus(0);
}

}  // namespace fmtio
