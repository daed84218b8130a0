#include "predsel/commands/sscp_of_data.h"

#include <cmath>
#include <vector>

#include "predsel/command_error.h"

namespace predsel {

engines::sscp::SscpMatrices sscpOf(const GroupedData& data) {
  const std::size_t p = data.variableCount();
  engines::sscp::SscpAccumulator sums(static_cast<int>(p), static_cast<int>(data.groupCount()));
  for (std::size_t i = 0; i < data.recordCount(); ++i) sums.add(data.group[i] + 1, data.record(i));
  engines::sscp::SscpMatrices matrices = sums.matrices();
  for (std::size_t v = 0; v < p; ++v) {
    const int k = static_cast<int>(v) + 1;
    if (!std::isfinite(matrices.total(k, k)) || !std::isfinite(matrices.within(k, k)))
      throw tooLargeToSquare(data.variables[v]);
    // Within the groups a sum of 0 is true for a variable constant in each.
    if (squaresUnderflow(matrices.total(k, k), data.varies(v)) || squaresUnderflow(matrices.within(k, k), false))
      throw tooSmallToSquare(data.variables[v]);
  }
  return matrices;
}

}  // namespace predsel
