// What `hitrankr --help` writes first: what the program does and how to run it
// (about::answer adds the options and where to read more).
#pragma once

#include <string_view>

namespace hitrankr {

// Holds the help text as one compile-time string that owns no memory and, being inline, can be
// included from several source files. The raw literal keeps its line breaks and indentation
// exactly as typed, starts without a blank line and ends with a newline; a closing parenthesis
// directly followed by a double quote would end it early. The limits 14, 280, 1000 and 64 are
// plain characters here, so changing one in the program means editing this text too. Questions 3
// and 11 are conditional: when answer 2 is 0, the third line of an answers file already holds the
// group codes.
inline constexpr std::string_view usage = R"(Usage: hitrankr [FILE]...
       hitrankr --help | --version

Ranks every subset of up to 14 predictor variables by how many subjects of
two groups it classifies correctly.  Each subject is classified by the
linear discriminant rule computed from all the other subjects (leave-one-out).

The program asks its questions at the console.  Type each answer on the line
below its question and press Enter, or put the answers in a file, one to a
line, and redirect it:  hitrankr < ANSWERS
   1  number of predictors p, 1 to 14
   2  number of variables forced into every subset, 0 to p-1
   3  their indices, each 1 to p (only when some are forced)
   4  the integer codes of group one and of group two
   5  number of best subsets to list overall (at most 280)
   6  number of best subsets to list for each size (at most 280/p)
   7  the listwise missing-data code
   8  the data file name (up to 64 characters)
   9  the FORMAT of one subject: p values, then the group code last
  10  1 for unequal priors, anything else for equal priors
  11  only after 1: the priors of group one and of group two, summing to 1
An answer out of range, or a data file that cannot be opened, gets an
***ERROR: message and the question again;
too large a number of best subsets is lowered to its maximum.

Reads the data file named in answer 8, one subject per record under the
FORMAT of answer 9; at most 1000 subjects of the two groups are kept.  A
blank file name takes the next FILE argument.
Writes the report to the console and to HITRANKR.LIS in the current folder,
which it replaces.

Exit status:
  0  the report is complete, or a group has no subject; the console shows
     Stop - Program terminated.
  1  the data cannot be used (an ***ERROR: message on the console), or a
     run-time error ends the run (its report on standard error): an answer
     that is not a number, the end of the answers, a record that does not
     convert, a faulty FORMAT, a full disk.
)";

}  // namespace hitrankr
