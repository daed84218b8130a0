// What `allusets --help` writes first: what the program does and how to run it
// (about::answer adds the options and where to read more).
#pragma once

#include <string_view>

namespace allusets {

// Holds the help text that main hands to about::answer, before the program is started or a file
// opened. It is a raw string, so its line breaks and indentation are part of the text, and a
// closing parenthesis followed directly by a double quote would end it early. The limits in it are
// typed by hand: 20 variables and groups follow capacity, ten subsets follow listLength, and 24
// characters follow the name buffers in input.cpp, so a change to one of those needs a change
// here.
inline constexpr std::string_view usage = R"(Usage: allusets [FILE]...
       allusets --help | --version

Computes Wilks' U ratio det(W_S)/det(T_S) of every non-empty subset S of up
to 20 variables observed in up to 20 groups, from the within-groups (W) and
total (T) SSCP matrices of the observations, and lists the ten subsets with
the smallest U for each subset size.

The program asks one question, ENTER INPUT FILENAME:, at the console.  Type
the input file's name (up to 24 characters) after it and press Enter, or
redirect a file holding that line:  allusets < ANSWER
An empty answer takes the next FILE argument:  echo | allusets INPUT

Reads the input file, record by record: the report file name; P and G (1 to
20 each) under (2I5); the sizes of groups 1 to 16 under (16I5); when G is 16
or more, the sizes of groups 17 to 20 under (4I5) (for G = 16 a record that
must be there and is passed over); the FORMAT of one observation; the
observations, group 1 first, then group 2, and so on.
Writes the report to the file named in the input file's first record,
created new: when that file exists the run ends with error F6415 and leaves
it untouched.  The console shows only the prompt, the stop message and any
message.

Exit status:
  0  the report is complete; the console shows Stop - Program terminated.
  1  the input is refused (an ***ERROR: message on the console and in the
     report), or a run-time error ends the run (its report on standard
     error): a missing input file, an existing report file, a field that
     does not convert, a faulty FORMAT, the end of the input file.
)";

}  // namespace allusets
