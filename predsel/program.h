// predsel's run from its command line to its exit status: 0 when the search
// ran and its results were written, 1 for data that cannot be used or a
// search that failed, 2 for a command line that is wrong; messages go to
// standard error, one line each, beginning "predsel".
#pragma once

namespace predsel {

int run(int argc, const char* const* argv);

}  // namespace predsel
