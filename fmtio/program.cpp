#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fmtio/testing.h"
#include "fmtio/units.h"

namespace fmtio::detail {

namespace {

const char* statementName(Statement statement) {
  switch (statement) {
    case Statement::read: return "READ";
    case Statement::write: return "WRITE";
    case Statement::open: return "OPEN";
    case Statement::close: return "CLOSE";
    case Statement::endfile: return "ENDFILE";
    case Statement::inquire: return "INQUIRE";
    case Statement::locking: return "LOCKING";
    case Statement::rewind: return "REWIND";
    case Statement::backspace: return "BACKSPACE";
    case Statement::eof: return "EOF";
  }
  return "";
}

// Every unit closed first, so that files keep what was written; then the
// report, if any, on standard error.
[[noreturn]] void finishRun(int exitStatus, std::string_view report) {
  closeEverything();
  if (!report.empty()) putBytes(2, report);
  flushStandardStreams();
  if (library().testMode) throw testing::RunEnded{exitStatus};
  std::fflush(nullptr);
  ::_exit(exitStatus);
}

}  // namespace

IoStatus failStatement(Statement statement, Connection* connection, IoStatus code, IoOptions options,
                       std::string_view name) {
  if (code == endOfFile) {
    if (connection && !connection->consoleLike) connection->endOfFile = true;
    if (options.returnErrors || options.returnEnd) return endOfFile;
    code = errEndOfFile;
  } else if (options.returnErrors) {
    return code;
  }
  std::string report = "\r\nrun-time error F";
  report += std::to_string(code);
  report += ": ";
  report += statementName(statement);
  report += '(';
  report += connection ? std::string_view(connection->name) : name;
  report += ')';
  if (const char* text = errorMessage(code)) {
    report += "\r\n- ";
    report += text;
  }
  report += "\r\n";
  finishRun(1, report);
}

void endRun(int exitStatus) { finishRun(exitStatus, {}); }

}  // namespace fmtio::detail

namespace fmtio {

void startProgram(int argc, char** argv) {
  // Under the testing hook the console and the arguments are the test's.
  if (detail::library().testMode) return;
  // A main program that simply returns still closes every unit.
  static const bool registered = std::atexit([] {
                                   if (!detail::library().testMode) detail::closeEverything();
                                 }) == 0;
  (void)registered;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  detail::resetLibrary(std::move(arguments), false);
}

namespace {

// A disk file's last records reach the system only when it is closed, so at
// a program end that close is the file's last WRITE: when the system refuses
// it (a full disk), the run ends with the report of that failure, exit
// status 1, instead of a stop that would hide the loss.
void closeDiskFiles() {
  for (;;) {
    const detail::Connection* disk = nullptr;
    for (const auto& slot : detail::library().slots)
      if (slot && !slot->consoleLike) disk = slot.get();
    if (!disk) return;
    closeUnit(disk->unit);
  }
}

}  // namespace

void stopProgram() { stopProgram(0); }

void stopProgram(int exitStatus) {
  closeDiskFiles();
  detail::ConsoleConnection& out = detail::console().output();
  out.endOpenLine();
  out.write("Stop - Program terminated.\r\n");
  // The final close of the console ends this line once more.
  out.lineOpen = true;
  out.continueLine = false;
  detail::endRun(exitStatus);
}

void endProgram(int exitStatus) {
  closeDiskFiles();
  detail::endRun(exitStatus);
}

}  // namespace fmtio
