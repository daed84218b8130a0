// What `lambdsel --help` writes first: what the program does and how to run it
// (about::answer adds the options and where to read more).
#pragma once

#include <string_view>

namespace lambdsel {

// Holds the help text as one compile-time constant that main passes to about::answer when help or
// version output is asked for. Because it is a raw string, line breaks and blanks print as typed,
// and a closing parenthesis directly followed by a double quote would end it early. The limits and
// messages in it are plain text, tied to the code by nothing: the 20 variables are
// variableCapacity in input.h, and the ***ERROR: line with exit status 1 comes from endWithMessage
// in report.cpp, so a change there has to be repeated here.
inline constexpr std::string_view usage = R"(Usage: lambdsel [FILE]...
       lambdsel --help | --version

Finds, for each subset size in a range, a subset of up to 20 variables with
a small Wilks' lambda, det(E_S)/det((E+H)_S), from the error (E) and
hypothesis (H) SSCP matrices: variables are added one at a time, then
exchanged one for one until no exchange lowers lambda.  For each subset it
reports lambda and the adjusted F ratio of the best variable still out, with
the probability of a greater F ratio.

The program asks one question, ENTER INPUT FILENAME:, at the console.  Type
the input file's name (up to 24 characters) after it and press Enter, or
redirect a file holding that line:  lambdsel < ANSWER
An empty answer takes the next FILE argument:  echo | lambdsel INPUT

Reads the input file, record by record: the report file name; n (1 to 20),
the error and hypothesis degrees of freedom, the smallest and the largest
subset size, under (I2,2I3,2I2); the starting order of the variables under
(40I2), blank for 1 to n; a comment; the FORMAT of one matrix row; the n rows
of E, then the n rows of H.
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

}  // namespace lambdsel
