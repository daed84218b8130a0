// The values of the timing data that hitrankr's and predsel's generators
// share, so that both programs can be timed on the same data set.
#pragma once

#include <cmath>

#include "bench/random.h"

// Variable i (0-based) of a subject of group `group` (1-based) out of
// `groups`: a component `common` shared by the subject's variables, a group
// mean a little apart (group 1 highest, group 2 at 10, further groups in
// between), and a spread that grows with i.
inline double timingValue(Random& random, double common, int i, int group, int groups) {
  const double shift = 0.35 * std::sqrt(i + 1.0) *
                       (group == 1   ? 1.0
                        : group == 2 ? 0.0
                                     : (i % group) / static_cast<double>(groups));
  return 10.0 + shift + 0.6 * common + (1.0 + 0.1 * (i % 14)) * random.normal();
}
