// The run of lambdsel from its prompt to its stop, once the program has
// started: the sequence main runs, callable in-process as well.
#pragma once

namespace lambdsel {

[[noreturn]] void run();

}  // namespace lambdsel
