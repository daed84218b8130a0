// fmtio: formatted sequential I/O in the FORMAT notation, list-directed
// console dialogue, console carriage control, unit connections, status values
// and the run-time error report.  The one header a program includes.
//
// A worked example (tests/drivers/fmtio_example.cpp; a test runs it and
// checks every byte below).  A program writes a heading and a group's means
// to the console and to a listing file, each record to both (with
// `using fmtio::FormatSpec; using fmtio::IoItem;`):
//
//   int main(int argc, char** argv) {
//     fmtio::startProgram(argc, argv);  // first: the arguments, the console
//     static const FormatSpec heading = FormatSpec::compile("('1GROUP',I3,'  N =',I5)");
//     static const FormatSpec means = FormatSpec::compile("(' MEANS',4F10.4)");
//
//     fmtio::openUnit(7, "MEANS.LIS", "NEW");  // a file that exists ends the run: F6415
//     const fmtio::DualWriter both(fmtio::starUnit, 7);
//     const std::int16_t group = 1, size = 50;
//     const double mean[4] = {5.006, 3.428, 1.462, 0.246};
//     both.write(heading, {IoItem::of(group), IoItem::of(size)});
//     both.write(means, {IoItem::reals(mean, 4)});
//     fmtio::stopProgram();  // closes every unit, "Stop - Program terminated.", status 0
//   }
//
// A FORMAT is compiled once and reused; a fault in its text fails the first
// statement that reaches it, never the compile.  Each write is one WRITE
// statement: its items are walked against the FORMAT's edit descriptors
// (I3 takes the group, I5 the size, 4F10.4 the four means).  On the console
// column 1 of a record is carriage control ('1' a new page, ' ' a new line)
// and is not shown; F fields have no digit before the decimal point when the
// integer part is zero:
//
//   <CR><LF><FF><BS> <CR>GROUP  1  N =   50
//   MEANS    5.0060    3.4280    1.4620     .2460
//   Stop - Program terminated.
//
// In MEANS.LIS column 1 is an ordinary character and every record ends with
// CR LF:
//
//   1GROUP  1  N =   50
//    MEANS    5.0060    3.4280    1.4620     .2460
//
// A failure that a statement does not return as a status (IoOptions) ends
// the run: every unit closed, the run-time error report on standard error,
// exit status 1.  docs/design.md follows one WRITE through the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "fmtio/compiled_format.h"

namespace fmtio {

// 0 on success, endOfFile at end of file, otherwise the run-time error
// number (6000 plus the library's code for the condition).
using IoStatus = std::int16_t;
inline constexpr IoStatus endOfFile = -1;

// Unit numbers are 16-bit; the default unit '*' is a value of its own,
// outside the 16-bit range.
using UnitNumber = std::int32_t;
inline constexpr UnitNumber starUnit = -100000;

enum class ItemKind : std::uint8_t { integer16, integer32, real32, real64, text };

// One entry of a READ or WRITE list: a single variable or a run of `count`
// consecutive elements transferred in storage order.  `length` is the size of
// one element in bytes (2, 4, 4, 8, or the text length).  Writers never
// modify through `address`.
struct IoItem {
  ItemKind kind;
  void* address;
  std::int32_t count;
  std::int32_t length;

  static IoItem of(const std::int16_t& v) { return {ItemKind::integer16, const_cast<std::int16_t*>(&v), 1, 2}; }
  static IoItem of(const std::int32_t& v) { return {ItemKind::integer32, const_cast<std::int32_t*>(&v), 1, 4}; }
  static IoItem of(const float& v) { return {ItemKind::real32, const_cast<float*>(&v), 1, 4}; }
  static IoItem of(const double& v) { return {ItemKind::real64, const_cast<double*>(&v), 1, 8}; }
  static IoItem integers(const std::int16_t* first, int n) {
    return {ItemKind::integer16, const_cast<std::int16_t*>(first), n, 2};
  }
  static IoItem integers(const std::int32_t* first, int n) {
    return {ItemKind::integer32, const_cast<std::int32_t*>(first), n, 4};
  }
  static IoItem reals(const float* first, int n) { return {ItemKind::real32, const_cast<float*>(first), n, 4}; }
  static IoItem reals(const double* first, int n) { return {ItemKind::real64, const_cast<double*>(first), n, 8}; }
  // `n` cells of `length` characters each, one after another, blank padded,
  // no terminator.
  static IoItem text(const char* first, int length, int n = 1) {
    return {ItemKind::text, const_cast<char*>(first), n, length};
  }
};

using IoList = std::span<const IoItem>;

// Per statement: which failures come back as a status instead of ending the run.
struct IoOptions {
  bool returnErrors = false;  // errors and end of file
  bool returnEnd = false;     // end of file only
  // openUnit: the file name is the program's own (a listing it creates or
  // replaces), so a symbolic link in its place is refused, never followed.
  bool ownName = false;
};

struct RecordReader {
  // One READ statement of `unit` under `spec`.
  static IoStatus read(UnitNumber unit, const FormatSpec& spec, IoList items, IoOptions options = {});
  static IoStatus read(UnitNumber unit, const FormatSpec& spec, std::initializer_list<IoItem> items,
                       IoOptions options = {}) {
    return read(unit, spec, IoList(items.begin(), items.size()), options);
  }
  // One READ of a name in the first `length` columns of a record of `unit`,
  // as (A) reads it.  `fits` is false when the name runs on past them (the
  // last column and the next are both taken); what follows a blank is no
  // part of the name.
  static IoStatus readName(UnitNumber unit, char* text, int length, bool& fits, IoOptions options = {});
};

struct RecordWriter {
  // One WRITE statement of `unit` under `spec`.
  static IoStatus write(UnitNumber unit, const FormatSpec& spec, IoList items, IoOptions options = {});
  static IoStatus write(UnitNumber unit, const FormatSpec& spec, std::initializer_list<IoItem> items = {},
                        IoOptions options = {}) {
    return write(unit, spec, IoList(items.begin(), items.size()), options);
  }
  // One list-directed WRITE statement.
  static IoStatus writeList(UnitNumber unit, IoList items, IoOptions options = {});
  static IoStatus writeList(UnitNumber unit, std::initializer_list<IoItem> items = {}, IoOptions options = {}) {
    return writeList(unit, IoList(items.begin(), items.size()), options);
  }
};

// The same statement to the console unit and then to the listing-file unit,
// each a WRITE of its own with its own treatment of column 1.
class DualWriter {
 public:
  DualWriter(UnitNumber consoleUnit, UnitNumber listingUnit) : consoleUnit_(consoleUnit), listingUnit_(listingUnit) {}
  void write(const FormatSpec& spec, IoList items) const;
  void write(const FormatSpec& spec, std::initializer_list<IoItem> items = {}) const {
    write(spec, IoList(items.begin(), items.size()));
  }
  // The list-directed WRITE, to both units.
  void writeList(IoList items) const;
  void writeList(std::initializer_list<IoItem> items = {}) const { writeList(IoList(items.begin(), items.size())); }

 private:
  UnitNumber consoleUnit_;
  UnitNumber listingUnit_;
};

struct ConsoleDialogue {
  // One list-directed READ from the console (unit *).
  static IoStatus readList(IoList items, IoOptions options = {});
  static IoStatus readList(std::initializer_list<IoItem> items, IoOptions options = {}) {
    return readList(IoList(items.begin(), items.size()), options);
  }
  // One READ of a console line under (A) into `length` characters.
  static IoStatus readText(char* text, int length, IoOptions options = {});
  // The same READ for a name that must not be cut: `fits` tells whether
  // nothing but blanks follows the first `length` characters of the line.
  // Only then is the text filled; otherwise it keeps its value, and the
  // program says so and asks again, since a name cut to its field could
  // name another file.
  static IoStatus readWholeText(char* text, int length, bool& fits, IoOptions options = {});
  // Writes `prompt` and reads a whole name, writing `tooLong` and asking
  // again while the answer does not fit in `length` characters.
  static void askWholeText(const FormatSpec& prompt, const FormatSpec& tooLong, char* text, int length);
};

// Connects `unit` to a file (or a device) for formatted sequential transfer.
// `status` is OLD, NEW, SCRATCH or UNKNOWN and `blank` NULL or ZERO, in any
// letter case, surrounding blanks ignored.  A blank name takes the next
// program argument, else the library prompts for one.
IoStatus openUnit(UnitNumber unit, std::string_view fileName, std::string_view status = "UNKNOWN",
                  std::string_view blank = "NULL", IoOptions options = {});
IoStatus closeUnit(UnitNumber unit, IoOptions options = {});

// Called first by every program: remembers the arguments for blank file
// names and decides whether the console is one connection (standard input
// and output both terminals) or two.
void startProgram(int argc, char** argv);

// STOP: "Stop - Program terminated." and exit status 0, every unit closed.
[[noreturn]] void stopProgram();
// The same STOP after a program's own failure message, with that status.
[[noreturn]] void stopProgram(int exitStatus);

// The end of the main program (exit status 0, no message) or a program's own
// failure stop (exit status 1, after its own message): every unit is closed.
[[noreturn]] void endProgram(int exitStatus = 0);

}  // namespace fmtio
