// Record-level access to units: the contract between the unit table and
// console (units, console) and the statements that transfer records under a
// FORMAT or list-directed (reader, writer, list input).
//
// A READ statement: unitForTransfer, beginInput, nextRecord for every record
// it needs, endInput.  A WRITE statement: unitForTransfer, beginOutput, one
// emitRecord per finished record.  Every failure goes through failStatement,
// which returns the status when the options allow it and otherwise ends the
// run with the run-time error report.
#pragma once

#include <string_view>

#include "fmtio/fmtio.h"
#include "fmtio/status.h"

namespace fmtio::detail {

struct Connection;  // defined by the unit table (units.h)

enum class Direction : std::uint8_t { input, output };

// The connection a READ or WRITE of `unit` uses: a unit in the table, else
// the console for *, 0, 5 and 6, else a unit connected on the spot as by
// openUnit with a blank name (OLD for input, UNKNOWN for output).  On failure
// returns nullptr and sets `status` (already passed through failStatement).
Connection* unitForTransfer(UnitNumber unit, Direction direction, Statement statement, IoOptions options,
                            IoStatus& status);

// Whether column 1 of a written record is carriage control (the console and
// devices) and the unit's BLANK='ZERO'.
bool isConsoleLike(const Connection& connection);
bool blanksAreZeros(const Connection& connection);

// Input.  beginInput applies the start-of-READ rules (the console's open line,
// end of file already met on a disk file: 6405).  nextRecord yields the data
// of the next record, without its CR or LF; the view stays valid until the
// next call.  Returns 0, endOfFile (-1) or an error number; it does not call
// failStatement itself.  endInput finishes the statement (the console's rest
// of line dropped, lineOpen cleared) and is called on success and failure
// alike.
IoStatus beginInput(Connection& connection);
IoStatus nextRecord(Connection& connection, std::string_view& record);
void endInput(Connection& connection);

// Output.  beginOutput checks end of file (6405) and switches a disk file to
// write mode, cutting it at the current position.  emitRecord finishes one
// record: on a disk file its characters and CR LF; on a console-like
// connection the carriage control of column 1 (an empty record counts as one
// blank), chunks of at most 132 bytes, lineOpen set and continueLine cleared
// or, when `stoppedAtBackslash`, set.  When continueLine was set the whole
// record, column 1 included, is written with nothing before it.  Returns 0 or
// 6421/6422; it does not call failStatement itself.
IoStatus beginOutput(Connection& connection);
IoStatus emitRecord(Connection& connection, std::string_view record, bool stoppedAtBackslash);

// The failure funnel of every statement.  `code` is endOfFile or an error
// number; `connection` names the unit in the report (nullptr with `name` for
// an OPEN), `message` replaces the number's own text.  End of file marks a
// disk connection.  Returns `code` when the
// options allow it; otherwise writes the run-time error report (6501 for end
// of file) and ends the run with exit status 1.
IoStatus failStatement(Statement statement, Connection* connection, IoStatus code, IoOptions options,
                       std::string_view name = {}, const char* message = nullptr);

// Ends the run: every unit in the table and then the console closed as by
// closeUnit, output flushed, the process ended with `exitStatus` (or, in a
// test build, the testing hook called).
[[noreturn]] void endRun(int exitStatus);

}  // namespace fmtio::detail
