// The files predsel writes: the report (or standard output), the CSV and
// JSON tables, the subjects' scores.  Each is built in memory and written
// only when the whole run has succeeded, to a temporary file beside its
// name that is then linked or renamed into place, so that a failed run
// leaves nothing half-written and a file is replaced only when asked to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace predsel {

struct OutputTarget {
  std::string path;  // "-" for standard output
  std::string bytes;
};

// Before any work is done: every path is new (or `force`), no two of them
// are the same, and none is a folder.  A usage error otherwise.
void checkOutputPaths(const std::vector<std::string>& paths, bool force);

// Writes every target.  A file that exists is replaced only with `force`
// (and then as a whole: never through a symbolic link, never partly); a
// failure (a full disk, a folder that refuses) is a CommandError (failed) and
// removes what it had begun.
void writeOutputs(const std::vector<OutputTarget>& targets, bool force);

// Writes all of `bytes` to the descriptor, again after an interruption;
// false when it cannot.
bool writeAll(int fd, std::string_view bytes);

}  // namespace predsel
