// The run's dialogue on the console and the header block of the report.
#pragma once

#include "hitrankr/settings.h"

namespace hitrankr {

// Asks the twelve questions in order, re-asking or capping out-of-range
// answers; leaves the data file connected to unit 5 and the cut-off computed.
RunSettings runDialogue();

// Connects the listing file to unit 7 and writes the header block, the forced
// variables, the priors and the begin time (read here into `beginTime`) to
// the console and then to the listing file.
void writeRunHeader(RunSettings& settings);

}  // namespace hitrankr
