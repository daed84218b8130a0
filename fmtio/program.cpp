#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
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
                       std::string_view name, const char* message) {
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
  if (const char* text = message ? message : errorMessage(code)) {
    report += "\r\n- ";
    report += text;
  }
  report += "\r\n";
  finishRun(1, report);
}

namespace {

// At a program end every close is checked as the CLOSE it stands for, the
// console's last flush included: a refused one ends the run with its
// report and exit status 1 instead of an end that hides the loss.
void closeEverythingChecked() {
  for (;;) {
    const Connection* connected = nullptr;
    for (const auto& slot : library().slots)
      if (slot) connected = slot.get();
    if (!connected) break;
    closeUnit(connected->unit);
  }
  IoStatus s = console().output().endOpenLine();
  IoStatus t = console().input().endOpenLine();
  IoStatus f = flushStream(1);
  if (IoStatus failed = s ? s : t ? t : f) failStatement(Statement::close, &library().console, failed, {});
}

// An exception nobody catches ends the run like any failure of the
// library: every unit closed, a report on standard error, exit status 1.
// Only running out of memory is expected here (the programs' own arrays are
// fixed, records have a limit); anything else is a fault and aborts.
[[noreturn]] void endOnUncaughtException() {
  bool outOfMemory = false;
  if (std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    } catch (const std::length_error&) {
      outOfMemory = true;
    } catch (...) {
    }
  }
  if (!outOfMemory) std::abort();
  // No statement was running: the report names none.
  finishRun(1, "\r\nrun-time error F6600\r\n- out of memory\r\n");
}

}  // namespace

void endRun(int exitStatus) {
  closeEverythingChecked();
  finishRun(exitStatus, {});
}

}  // namespace fmtio::detail

namespace fmtio {

void startProgram(int argc, char** argv) {
  // Under the testing hook the console and the arguments are the test's.
  if (detail::library().testMode) return;
  // A main program that simply returns still closes every unit, each close
  // checked as at any other end.
  static const bool registered = std::atexit([] {
                                   if (!detail::library().testMode) detail::endRun(0);
                                 }) == 0;
  (void)registered;
  std::set_terminate(detail::endOnUncaughtException);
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
