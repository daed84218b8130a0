// Replacing a file whole: the new content is written to a file of its own
// beside the final name and renamed over it when the unit is closed, so
// the final name holds the old file or the whole new one, never a mix,
// and two runs writing the same name never splice their records.
#pragma once

#include <string>

#include "fmtio/fmtio.h"

namespace fmtio::detail {

// Creates the file that will replace `finalName`: in the same folder, under
// a name no other process uses, created exclusively, opened for reading and
// writing.  It gets the permission bits of the file open as
// `replacedDescriptor` (the old file), or, given -1, those of a new file.
// Returns the descriptor and sets `temporaryName`; on failure returns -1
// with `status` set.  Until it is finished or abandoned, the file is removed
// if the process is ended by SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT,
// SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM or SIGPROF (which then
// still end it), unless the program was started with that signal ignored
// or handled.
int createReplacement(const std::string& finalName, std::string& temporaryName, IoStatus& status,
                      int replacedDescriptor = -1);

// Renames the replacement into place; 0 or the error of a refused rename.
IoStatus finishReplacement(const std::string& temporaryName, const std::string& finalName);

// Removes the replacement; the final name keeps what it had.
void abandonReplacement(const std::string& temporaryName);

}  // namespace fmtio::detail
