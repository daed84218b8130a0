// The data as the search reads them.  Each subject's values become its
// deviations from its own group's mean, formed in two passes (the mean,
// then the mean of the deviations from it as a correction) in extended
// precision, so that a common offset or groups far apart cost no digits.
// Each variable is then scaled by the power of two that brings its pooled
// within-group sum of squares into [0.5, 2): exact, so that the answers do
// not depend on the units, and no square overflows or underflows.  The
// columns follow the search's variable order (positions), each group's
// subjects in consecutive slots, padded with zeros to whole blocks of
// laneBlock slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engines/hitrate_groups/grouped_values.h"
#include "engines/numeric/aligned_doubles.h"

namespace engines::hitrate_groups {

// Slots per block of subjects: the widest vector, 512 bits of doubles.
inline constexpr int laneBlock = 8;

struct PooledDeviations {
  int subjects = 0;
  int positions = 0;
  int groups = 0;
  std::vector<int> groupSize;         // n_h
  std::vector<int> firstSlot;         // group h's first slot
  std::vector<int> subjectOfSlot;     // the subject (from 0) in each slot, -1 for padding
  int slots = 0;                      // per column
  numeric::AlignedDoubles deviation;  // position w's slot s at w * slots + s
  // -1 in each slot that holds a subject, 0 in padding: which lanes count.
  std::vector<std::int64_t> counted;
  std::vector<double> scale;  // the power of two of each position
  // The pooled within-group SSCP of the scaled deviations, positions by
  // positions, (v, w) at v + positions * w.
  std::vector<double> sscp;
  // (m_g - m_h) at position w, scaled, at (g * groups + h) * positions + w.
  std::vector<double> meanDifference;

  const double* column(int w) const { return deviation.data() + static_cast<std::size_t>(w) * slots; }
  double w(int v, int u) const { return sscp[static_cast<std::size_t>(v) + static_cast<std::size_t>(positions) * u]; }
  double difference(int g, int h, int w) const {
    return meanDifference[(static_cast<std::size_t>(g) * groups + h) * positions + w];
  }
};

// `variable` gives the variable (from 1) of each position.  The data must
// have passed checkGroupedValues.
PooledDeviations poolDeviations(const GroupedValues& data, const std::vector<int>& variable);

}  // namespace engines::hitrate_groups
