#include "predsel/commands/sscp_of_data.h"

#include <cmath>
#include <vector>

#include "predsel/command_error.h"

namespace predsel {

engines::sscp::SscpMatrices sscpOf(const SearchData& data) {
  const std::size_t p = data.variableCount();
  engines::sscp::SscpAccumulator sums(static_cast<int>(p), static_cast<int>(data.groupCount()));
  // A record whose values are not contiguous is gathered first: the same
  // values, so the same sums.
  std::vector<double> record(data.recordsContiguous() ? 0 : p);
  for (std::size_t i = 0; i < data.recordCount(); ++i) {
    const double* x = data.values + static_cast<std::ptrdiff_t>(i) * data.recordStride;
    if (!data.recordsContiguous()) {
      for (std::size_t j = 0; j < p; ++j) record[j] = data.value(i, j);
      x = record.data();
    }
    sums.add(data.group[i] + 1, x);
  }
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

engines::sscp::SscpMatrices sscpOf(const GroupedData& data) { return sscpOf(searchDataOf(data)); }

std::vector<double> columnMajor(const engines::sscp::PackedSymmetric& matrix) {
  const int n = matrix.order;
  std::vector<double> full(static_cast<std::size_t>(n) * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      full[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n] = matrix(i, j);
  return full;
}

}  // namespace predsel
