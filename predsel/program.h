// predsel's run from its command line to its exit status: 0 when the search
// ran and its results were written, 1 for data that cannot be used or a
// search that failed, 2 for a command line that is wrong; messages go to
// standard error, one line each, beginning "predsel".
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "predsel/requests.h"

namespace predsel {

int run(int argc, const char* const* argv);

// The same with `runOne` running the request in place of runRequest: how
// predsel's MPI build shares the hit-rate search over processes.
int run(int argc, const char* const* argv, const std::function<int(const Request&)>& runOne);

// One request on this process alone: its exit status; failures leave as
// exceptions, for run to turn into messages.
int runRequest(const Request& request);

// A failure as run reports it: the exit status, and the message predsel
// writes after "predsel: ".
struct Failure {
  int status = 1;
  std::string message;
};

// The failure an exception that leaves runRequest stands for: an
// CommandError keeps its status, anything else is 1.
Failure failureOf(const std::exception_ptr& error);

}  // namespace predsel
