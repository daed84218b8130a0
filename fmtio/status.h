// Run-time error numbers, their message texts, and the statement names used
// by the run-time error report.
#pragma once

#include <cstdint>

namespace fmtio::detail {

enum class Statement : std::uint8_t { read, write, open, close, endfile, inquire, locking, rewind, backspace, eof };

// Error numbers (6000 plus the library's code).
enum ErrorNumber : std::int16_t {
  errIntegerOverflow = 6100,
  errIntegerCharacter = 6101,
  errNoRealNumber = 6102,
  errRealLeftover = 6103,
  errRealRange = 6104,
  errTextItemMismatch = 6205,
  errRealItemMismatch = 6206,
  errIntegerItemMismatch = 6207,
  errLogicalItemMismatch = 6208,
  errRadixSecondHash = 6302,
  errRadixBase = 6303,
  errAfterEndOfFile = 6405,
  errConsoleLineTooLong = 6407,
  errInvalidFileName = 6412,
  errFileInUse = 6413,
  errAccessDenied = 6414,
  errFileExists = 6415,
  errFileNotFound = 6416,
  errTooManyOpenFiles = 6417,
  errUnitTableFull = 6418,
  errWriteRefused = 6421,
  errDiskFull = 6422,
  errReadFailure = 6500,
  errEndOfFile = 6501,
  errRepeatCount = 6502,
  errTwoAsterisks = 6503,
  errListValueForm = 6505,
  errLogicalValue = 6507,
  errLiteralInRead = 6509,
  errRecordTooLong = 6510,
  errOutOfMemory = 6600,
  errFormatNumberMissing = 6980,
  errFormatNoLeftParen = 6981,
  errFormatZeroRepeatOrSign = 6982,
  errFormatRepeatNotAllowed = 6983,
  errFormatCountMissing = 6984,
  errFormatBadB = 6985,
  errFormatNestingTooDeep = 6986,
  errFormatPointMissing = 6987,
  errFormatEndsEarly = 6988,
  errFormatBadCharacter = 6989,
  errFormatMGreaterThanW = 6990,
  errFormatNumberTooLarge = 6991,
};

// One short line of text for the report, or nullptr when the number has none.
const char* errorMessage(int errorNumber);

}  // namespace fmtio::detail
