// What a program of this project says about itself when asked on the command
// line: its usage text (--help) or its version (--version).  Nothing here
// depends on the formatted I/O library, so a front end with options of its
// own uses the same version line.
#pragma once

#include <string>
#include <string_view>

namespace about {

enum class Request { none, help, version };

// "--help" or "--version" as the one and only argument.  Anything else (no
// argument, other arguments, either word beside another argument) is no
// request: the arguments keep their meaning for the program.
Request requested(int argc, const char* const* argv);

// "<program> (predsel) <version>", the same for every program.
std::string versionLine(std::string_view program);

// Writes the help text (the program's usage text, then the two options and
// where its manual page and manual are, alike for every program), or the
// version line and a newline, to standard output.  Returns the exit status: 0, or 1 when standard output refuses the
// bytes (a message on standard error says so).
int answer(Request request, std::string_view program, std::string_view usage);

}  // namespace about
