#include "engines/sscp/sscp.h"

namespace engines::sscp {

namespace {

using Wide = long double;

}  // namespace

SscpAccumulator::SscpAccumulator(int variableCount, int groupCount)
    : p_(variableCount),
      groups_(groupCount),
      groupSizes_(static_cast<std::size_t>(groupCount), 0),
      origin_(static_cast<std::size_t>(variableCount), 0.0),
      sums_(static_cast<std::size_t>(variableCount), 0.0),
      groupSums_(static_cast<std::size_t>(groupCount) * variableCount, 0.0),
      cross_(variableCount),
      firstInGroup_(static_cast<std::size_t>(groupCount) * variableCount, 0.0),
      constantWithin_(static_cast<std::size_t>(variableCount), 1),
      constantOverall_(static_cast<std::size_t>(variableCount), 1),
      deviation_(static_cast<std::size_t>(variableCount), 0.0L) {}

void SscpAccumulator::add(int g, const double* x) {
  const std::size_t p = static_cast<std::size_t>(p_);
  const std::size_t base = static_cast<std::size_t>(g - 1) * p;
  if (n_ == 0)
    for (std::size_t j = 0; j < p; ++j) origin_[j] = x[j];
  if (groupSizes_[static_cast<std::size_t>(g - 1)] == 0)
    for (std::size_t j = 0; j < p; ++j) firstInGroup_[base + j] = x[j];
  ++n_;
  ++groupSizes_[static_cast<std::size_t>(g - 1)];
  long double* d = deviation_.data();
  for (std::size_t j = 0; j < p; ++j) {
    if (x[j] != origin_[j]) constantOverall_[j] = 0;
    if (x[j] != firstInGroup_[base + j]) constantWithin_[j] = 0;
    d[j] = Wide(x[j]) - origin_[j];
    sums_[j] = static_cast<double>(sums_[j] + d[j]);
    groupSums_[base + j] = static_cast<double>(groupSums_[base + j] + d[j]);
  }
  double* c = cross_.values.data();
  for (std::size_t j = 0; j < p; ++j)
    for (std::size_t k = 0; k <= j; ++k, ++c) *c = static_cast<double>(*c + d[j] * d[k]);
}

SscpMatrices SscpAccumulator::matrices() const {
  SscpMatrices m;
  m.within = PackedSymmetric(p_);
  m.total = PackedSymmetric(p_);
  m.constantWithinGroups = constantWithin_;
  m.constantOverall = constantOverall_;
  m.groupSizes = groupSizes_;
  m.observations = n_;
  const double n = static_cast<double>(n_);
  const std::size_t p = static_cast<std::size_t>(p_);
  for (int j = 1; j <= p_; ++j) {
    for (int k = 1; k <= j; ++k) {
      const double c = cross_(j, k);
      m.total(j, k) = static_cast<double>(Wide(c) - Wide(sums_[k - 1]) * sums_[j - 1] / n);
      double w = c;
      for (int g = 1; g <= groups_; ++g) {
        const std::size_t base = static_cast<std::size_t>(g - 1) * p;
        const double ng = static_cast<double>(groupSizes_[static_cast<std::size_t>(g - 1)]);
        if (ng == 0) continue;
        w = static_cast<double>(Wide(w) - Wide(groupSums_[base + j - 1]) * groupSums_[base + k - 1] / ng);
      }
      m.within(j, k) = w;
    }
  }
  return m;
}

}  // namespace engines::sscp
