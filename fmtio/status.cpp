/*
 * Turns a run-time error number into the short text for the error report, through one switch that
 * keeps no state. The texts are string literals, so a caller may hold the pointer indefinitely and
 * must not free it. The cases repeat the values of ErrorNumber as plain numbers, so a new or
 * changed enumerator needs the same edit here; the compiler will not point out a mismatch.
 */
#include "fmtio/status.h"

namespace fmtio::detail {

const char* errorMessage(int errorNumber) {
  switch (errorNumber) {
    case 6100: return "integer value too large for its item";
    case 6101: return "invalid character in integer";
    case 6102: return "no valid number in real field";
    case 6103: return "characters left over after real number";
    case 6104: return "real value out of range";
    case 6205: return "text item needs an A edit descriptor";
    case 6206: return "real item needs a D, E, F or G edit descriptor";
    case 6207: return "integer item needs an I edit descriptor";
    case 6208: return "logical item needs an L edit descriptor";
    case 6302: return "second # in radix integer";
    case 6303: return "radix outside 2..36";
    // Reported when a transfer starts on a disk unit whose endOfFile flag an earlier READ has set.
    case 6405: return "READ or WRITE after end of file";
    case 6407: return "keyboard line longer than 132 characters";
    // One text for two causes, because connectUnit also returns this number for an unknown status
    // or blank keyword.
    case 6412: return "invalid file name or OPEN keyword";
    // Found by name, ignoring case, or by equal device and inode, which catches ./NAME and hard
    // links.
    case 6413: return "file already connected to another unit";
    // Also the fallback in openFailure for system errors without a number of their own.
    case 6414: return "access denied";
    case 6415: return "file already exists";
    case 6416: return "file or device not found";
    case 6417: return "too many open files";
    case 6418: return "too many units connected";
    case 6421: return "write refused by the system";
    case 6422: return "disk full";
    case 6500: return "read failure reported by the system";
    case 6501: return "end of file encountered";
    case 6502: return "repeat count less than 1";
    case 6503: return "two asterisks in one value";
    case 6505: return "value of the wrong form for its item";
    case 6507: return "logical value must begin with T or F";
    case 6509: return "literal or H edit descriptor in a READ";
    case 6510: return "record longer than 1048576 characters";
    case 6600: return "out of memory";
    case 6980: return "number missing in FORMAT";
    case 6981: return "FORMAT must begin with a left parenthesis";
    case 6982: return "zero repeat count or misplaced sign in FORMAT";
    case 6983: return "repeat count not allowed here in FORMAT";
    case 6984: return "X, H or P needs a number in FORMAT";
    case 6985: return "B must be followed by N or Z in FORMAT";
    case 6986: return "more than 16 nested groups in FORMAT";
    case 6987: return "point missing after width in FORMAT";
    case 6988: return "FORMAT text ends too early";
    case 6989: return "invalid character in FORMAT";
    case 6990: return "minimum digits greater than width in FORMAT";
    case 6991: return "number too large in FORMAT";
    default: return nullptr;
  }
}

}  // namespace fmtio::detail
