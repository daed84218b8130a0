// What `lambdsel --help` and `allusets --help` write first: the usage lines,
// what the program computes, the question for the input file, what the
// input file holds, the report file and the exit status.  The two programs
// ask for and create their files alike (input_and_report.h), so all but
// what they compute and what their input holds is said here once
// (about::answer adds the options and where to read more).
#pragma once

#include <string>
#include <string_view>

namespace classic {

// `purpose` and `inputRecords` are whole lines, each ending with a line end.
std::string usage(std::string_view program, std::string_view purpose, std::string_view inputRecords);

}  // namespace classic
