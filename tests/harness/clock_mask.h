// The one part of the classic programs' output that changes from run to run:
// the clock after BEGIN TIME and END TIME.  Every comparison masks it.
#pragma once

#include <string>

namespace harness {

// "hh:mm:ss:cc" in place of the clock after each "BEGIN TIME = " and
// "END   TIME = ": eleven characters, three colons and two-character fields
// of digits or blanks.  Anything else there is left as it is, so a clock
// written wrong still shows.
std::string maskClock(std::string text);

}  // namespace harness
