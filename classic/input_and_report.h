// The two files of a lambdsel or allusets run: the input file, whose name is
// asked at the console, and the report file, named in the input file's
// first record and created new.
#pragma once

#include "fmtio/fmtio.h"

namespace classic {

// Both names fill 24 columns: the answer's and the first record's.
inline constexpr int fileNameLength = 24;

// Asks ENTER INPUT FILENAME: (again while the answer is longer than 24
// characters) and connects that file to `inputUnit` (OLD); reads the report
// file's name from columns 1-24 of its first record into `reportName` and
// creates that file on `reportUnit` (NEW).  A report name that runs on past
// column 24 ends the run (status 1) before anything is created; a file that
// cannot be connected ends it through the library.
void openInputAndReport(fmtio::UnitNumber inputUnit, fmtio::UnitNumber reportUnit, char (&reportName)[fileNameLength]);

}  // namespace classic
