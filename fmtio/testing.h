// In-process testing and fuzzing support: the console's bytes come from and
// go to memory, program arguments are set directly, and the end of a run
// throws RunEnded instead of ending the process.  Never used by the programs.
#pragma once

#include <string>
#include <vector>

namespace fmtio::testing {

struct RunEnded {
  int exitStatus;
};

struct ConsoleCapture {
  std::string input;  // what the keyboard delivers
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  std::string output;  // bytes written to standard output
  std::string error;   // bytes written to standard error
};

// Resets the whole library (unit table emptied without closing, console state
// fresh, arguments taken from `arguments`) and routes the console through
// `capture`, which must outlive the run.  From then on the end of a run
// closes every unit as usual and throws RunEnded.
void install(ConsoleCapture& capture, std::vector<std::string> arguments = {});

// Back to the process's own standard streams; closes every unit.
void uninstall();

}  // namespace fmtio::testing
