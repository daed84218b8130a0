#include "hitrankr/clock.h"

#include <ctime>

namespace hitrankr {

ClockTime readClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  ClockTime t;
  t.hour = static_cast<std::int16_t>(local.tm_hour);
  t.minute = static_cast<std::int16_t>(local.tm_min);
  // A leap second shows as 60; the clock of the report never goes past 59.
  t.second = static_cast<std::int16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  t.hundredths = static_cast<std::int16_t>(now.tv_nsec / 10000000);
  return t;
}

}  // namespace hitrankr
