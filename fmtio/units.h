// The unit table: connections of units to disk files, devices and the
// console, and the state the library keeps for the whole run.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fmtio/connection.h"
#include "fmtio/console.h"

namespace fmtio::detail {

// What a connection reaches.
enum class Device : std::uint8_t { diskFile, console, error, null, printer, serial };

struct Connection {
  static constexpr int diskBufferSize = 1024;
  static constexpr std::size_t maxNameLength = 81;

  UnitNumber unit = 0;
  std::string name;  // as given to the OPEN, trimmed ("CON" for the preconnected console)
  Device device = Device::diskFile;
  bool consoleLike = false;

  // Console-like connections read and write through these (the console's own
  // for CON and USER, `ownDevice` for the other devices).
  ConsoleConnection* consoleInput = nullptr;
  ConsoleConnection* consoleOutput = nullptr;
  std::unique_ptr<ConsoleConnection> ownDevice;

  // Disk files.
  int descriptor = -1;
  char buffer[diskBufferSize];    // read-ahead, or bytes not yet written in write mode
  int position = 0;               // read-ahead: next byte not consumed
  int end = 0;                    // read-ahead: bytes held; write mode: bytes pending
  long long bufferEndOffset = 0;  // file offset just after the read-ahead
  std::string record;             // the record nextRecord handed out
  // The file the OPEN found, by device and inode: two units never share one.
  bool identified = false;
  dev_t fileDevice = 0;
  ino_t fileInode = 0;
  // Set when the file is replaced whole by a WRITE at its start: it is then
  // written under temporaryName, renamed to `name` when the unit is closed.
  bool replaceable = false;
  // A FIFO or device opened for reading only, so that its end of file is
  // the writer's; a WRITE opens it again for writing.
  bool reopenForWriting = false;
  std::string temporaryName;
  // The replacement stands for a file that existed; after a failed write it
  // is abandoned at close and the old file stays.
  bool replacesOldFile = false;
  bool writeFailed = false;

  bool writeMode = false;
  bool endOfFile = false;
  bool blankZero = false;
  bool scratch = false;
};

// Everything the library keeps between statements.
struct Library {
  static constexpr int slotCount = 20;
  std::array<std::unique_ptr<Connection>, slotCount> slots;
  Connection console;                  // units *, 0, 5 and 6 while not in the table
  std::vector<std::string> arguments;  // the program's arguments, for blank file names
  std::size_t nextArgument = 0;
  bool started = false;
  bool testMode = false;
};

Library& library();

// Sets up the console connection(s) and the arguments; called by
// startProgram and by the testing hook.
void resetLibrary(std::vector<std::string> arguments, bool closeFilesSilently);

// Closes every unit in the table and then the console, as at program end.
// Failures are ignored: the run is ending anyway.
void closeEverything();

// Connects `unit` as openUnit does and returns 0 or the raw error code;
// `usedName` receives the name being connected and `message`, when a
// failure needs its own words, the text for the report.  With `ownName` the
// name is the program's own choice, never followed through a symbolic link.
IoStatus connectUnit(UnitNumber unit, std::string_view fileName, std::string_view status, std::string_view blank,
                     bool ownName, std::string& usedName, const char*& message);

}  // namespace fmtio::detail
