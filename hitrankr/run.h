// The run of hitrankr from its first question to its stop, once the program
// has started: the sequence main runs, callable in-process as well.
#pragma once

namespace hitrankr {

[[noreturn]] void run();

}  // namespace hitrankr
