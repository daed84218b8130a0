// The files predsel writes: the report (or standard output), the CSV and
// JSON tables, the pictures, the subjects' scores.  Each is built in memory
// and written only when the whole run has succeeded: every file first to a
// temporary file beside its name, and only when all of them are complete
// are they renamed into place, so that a failed run leaves nothing
// half-written and nothing changed, and a file is replaced only when asked
// to.  Devices, FIFOs and the standard streams are written in place, last.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace predsel {

struct OutputTarget {
  std::string path;  // "-" for standard output
  std::string bytes;
};

// Writes every target, all or none: a file that exists is replaced only
// with `force` (then as a whole, keeping its permission bits and owner,
// never through a symbolic link); a failure (a full disk, a folder that
// refuses, a file-size limit, standard output closed) is a CommandError
// (failed) after which every file is as it was before the run.
void writeOutputs(const std::vector<OutputTarget>& targets, bool force);

// Writes all of `bytes` to the descriptor, again after an interruption and
// while a non-blocking descriptor is not ready; false when it cannot.
bool writeAll(int fd, std::string_view bytes);

}  // namespace predsel
