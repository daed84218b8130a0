// The run of allusets from its prompt to its stop, once the program has
// started: the sequence main runs, callable in-process as well.
#pragma once

namespace allusets {

[[noreturn]] void run();

}  // namespace allusets
