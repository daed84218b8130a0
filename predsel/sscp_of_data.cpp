/*
 * Copies each record into one reused row buffer and adds it to an accumulator sized for the data's
 * variables and groups.
 */
#include "predsel/sscp_of_data.h"

#include <vector>

namespace predsel {

allusets::engine::SscpMatrices sscpOf(const GroupedData& data) {
  const std::size_t p = data.variableCount();
  allusets::engine::SscpAccumulator sums(static_cast<int>(p), static_cast<int>(data.groupCount()));
  std::vector<double> x(p);
  for (std::size_t i = 0; i < data.recordCount(); ++i) {
    for (std::size_t v = 0; v < p; ++v) x[v] = data.value(i, v);
    // The accumulator numbers groups from 1, data.group from 0.
    sums.add(data.group[i] + 1, x.data());
  }
  return sums.matrices();
}

}  // namespace predsel
