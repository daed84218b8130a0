// The run's dialogue on the console.
#pragma once

#include "hitrankr/settings.h"

namespace hitrankr {

// Asks the twelve questions in order, re-asking or capping out-of-range
// answers; leaves the data file connected to unit 5 and the cut-off computed.
RunSettings runDialogue();

}  // namespace hitrankr
