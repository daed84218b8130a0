// The time of day, read for the begin and end times of the report.
#pragma once

#include "hitrankr/settings.h"

namespace hitrankr {

// Local time of day as hour, minute, second and hundredths of a second.
ClockTime readClock();

}  // namespace hitrankr
