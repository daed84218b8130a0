// What an output's name stands for, decided before any work is done: the
// standard output or error, a device or FIFO written in place, a file that
// exists and is replaced whole (only with --force), or a new file.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace predsel {

enum class OutputKind {
  standardStream,  // "-", /dev/stdout, /dev/stderr: written to descriptor 1 or 2
  inPlace,         // a character device, a FIFO or a socket: written as it is
  replaced,        // a file that exists (or the link that names it): replaced whole
  created,         // a name that does not exist: created whole
};

struct OutputPlace {
  std::string path;
  OutputKind kind = OutputKind::created;
  int descriptor = 1;     // standardStream: 1 or 2
  struct stat old {};     // replaced: the file the name leads to
  bool oldKnown = false;  // replaced: false for a link that leads nowhere
};

// What `path` stands for now; a name that cannot be used (a folder, a block
// device, a name too long, a folder that cannot be searched) is a
// CommandError (usage).
OutputPlace outputPlace(const std::string& path);

// Before any work is done: no two outputs are one file (however spelled:
// ./r.svg and r.svg, a/../r.svg, two links, a link and its file), none is
// one of `inputs` (the run's input files, "-" for standard input) or the
// standard output or error where those are used, a file that exists is
// replaced only with `force` and only if it is this user's, and every
// output's folder can be written.  A CommandError (usage) otherwise, or
// (failed) for a folder that refuses.
void checkOutputPaths(const std::vector<std::string>& paths, bool force, const std::vector<std::string>& inputs = {});

}  // namespace predsel
