#include "engines/sscp/sscp.h"

namespace engines::sscp {

namespace {

using Wide = long double;

}  // namespace

SscpAccumulator::SscpAccumulator(int variableCount, int groupCount)
    : p_(variableCount),
      groups_(static_cast<std::size_t>(groupCount)),
      first_(static_cast<std::size_t>(variableCount), 0.0),
      constantWithin_(static_cast<std::size_t>(variableCount), 1),
      constantOverall_(static_cast<std::size_t>(variableCount), 1),
      step_(static_cast<std::size_t>(variableCount), 0.0L) {
  const std::size_t p = static_cast<std::size_t>(variableCount);
  for (Group& group : groups_) {
    group.origin.assign(p, 0.0);
    group.mean.assign(p, 0.0L);
    group.cross.assign(p * (p + 1) / 2, 0.0L);
  }
}

void SscpAccumulator::add(int g, const double* x) {
  const std::size_t p = static_cast<std::size_t>(p_);
  Group& group = groups_[static_cast<std::size_t>(g - 1)];
  if (n_ == 0)
    for (std::size_t j = 0; j < p; ++j) first_[j] = x[j];
  if (group.n == 0)
    for (std::size_t j = 0; j < p; ++j) group.origin[j] = x[j];
  ++n_;
  ++group.n;
  // With d the observation's distance from the group's mean before it, the
  // mean moves by d / n and the sums of products grow by d d' (n - 1) / n.
  const Wide n = static_cast<Wide>(group.n);
  const Wide weight = (n - 1) / n;
  Wide* const d = step_.data();
  for (std::size_t j = 0; j < p; ++j) {
    if (x[j] != first_[j]) constantOverall_[j] = 0;
    if (x[j] != group.origin[j]) constantWithin_[j] = 0;
    d[j] = (Wide(x[j]) - group.origin[j]) - group.mean[j];
    group.mean[j] += d[j] / n;
  }
  Wide* c = group.cross.data();
  for (std::size_t j = 0; j < p; ++j) {
    const Wide dj = d[j] * weight;
    for (std::size_t k = 0; k <= j; ++k, ++c) *c += dj * d[k];
  }
}

SscpMatrices SscpAccumulator::matrices() const {
  SscpMatrices m;
  m.within = PackedSymmetric(p_);
  m.total = PackedSymmetric(p_);
  m.constantWithinGroups = constantWithin_;
  m.constantOverall = constantOverall_;
  m.observations = n_;
  const std::size_t p = static_cast<std::size_t>(p_);
  // The group means as distances from the first observation of all, and
  // the grand mean the same way: the between-groups part of T is formed
  // from them, never from the means' large values themselves.
  std::vector<std::vector<Wide>> apart;
  std::vector<Wide> grand(p, 0.0L);
  for (const Group& group : groups_) {
    m.groupSizes.push_back(group.n);
    std::vector<Wide> a(p, 0.0L);
    if (group.n > 0)
      for (std::size_t j = 0; j < p; ++j) {
        a[j] = (Wide(group.origin[j]) - first_[j]) + group.mean[j];
        grand[j] += a[j] * static_cast<Wide>(group.n);
      }
    apart.push_back(std::move(a));
  }
  if (n_ > 0)
    for (std::size_t j = 0; j < p; ++j) grand[j] /= static_cast<Wide>(n_);
  for (std::vector<Wide>& a : apart)
    for (std::size_t j = 0; j < p; ++j) a[j] -= grand[j];
  std::size_t at = 0;
  for (std::size_t j = 0; j < p; ++j) {
    for (std::size_t k = 0; k <= j; ++k, ++at) {
      Wide w = 0.0L;
      Wide between = 0.0L;
      for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g].n == 0) continue;
        w += groups_[g].cross[at];
        between += static_cast<Wide>(groups_[g].n) * apart[g][j] * apart[g][k];
      }
      m.within.values[at] = static_cast<double>(w);
      m.total.values[at] = static_cast<double>(w + between);
    }
  }
  return m;
}

}  // namespace engines::sscp
