#include "engines/bound/exact_ratio.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

#include "engines/allsubsets/variable_order.h"

namespace engines::bound {

namespace {

// Intermediate results of one expression keep a 64-bit significand, as in
// the enumeration.
using Wide = long double;

constexpr double never = std::numeric_limits<double>::infinity();

// The level at or below which a pivot is singular by a wide margin: half
// the enumeration's limit less what rounding may have added to a residual
// of a variable whose own sum of squares is `own`.  An infinite limit (a
// variable without variation) stays infinite; a limit too small for the
// margin makes no pivot clearly singular (a NaN still is).
double clearLevel(double limit, double own, int order) {
  if (limit == never) return never;
  const double level = 0.5 * limit - 4.0 * order * 0x1.0p-53 * own;
  return level > 0.0 ? level : -never;
}

}  // namespace

ExactRatio::ExactRatio(const sscp::SscpMatrices& matrices, const allsubsets::RankingOptions& options) {
  const int p = matrices.within.order;
  order_ = p;
  renumbered_.assign(static_cast<std::size_t>(p), 0);
  original_ = allsubsets::freeFirst(p, options.forced);
  for (int k = 1; k <= p; ++k)
    renumbered_[static_cast<std::size_t>(original_[static_cast<std::size_t>(k - 1)] - 1)] = k;
  const std::size_t n = static_cast<std::size_t>(p);
  within_.assign(n * n, 0.0);
  total_.assign(n * n, 0.0);
  allsubsets::PivotLimits limits = allsubsets::pivotLimits(matrices, original_, options.dependenceTolerance);
  withinLimit_ = std::move(limits.within);
  totalLimit_ = std::move(limits.total);
  withinClear_.assign(n, never);
  totalClear_.assign(n, never);
  for (int r = 1; r <= p; ++r) {
    const int a = original_[static_cast<std::size_t>(r - 1)];
    for (int c = 1; c <= p; ++c) {
      const int b = original_[static_cast<std::size_t>(c - 1)];
      within_[static_cast<std::size_t>(r - 1) * n + static_cast<std::size_t>(c - 1)] = matrices.within(a, b);
      total_[static_cast<std::size_t>(r - 1) * n + static_cast<std::size_t>(c - 1)] = matrices.total(a, b);
    }
    const std::size_t k = static_cast<std::size_t>(r - 1);
    withinClear_[k] = clearLevel(withinLimit_[k], matrices.within(a, a), p);
    totalClear_[k] = clearLevel(totalLimit_[k], matrices.total(a, a), p);
  }
  members_.reserve(n);
  w_.assign(n * n, 0.0);
  t_.assign(n * n, 0.0);
  rW_.assign(n, 0.0);
  rT_.assign(n, 0.0);
}

ExactOutcome ExactRatio::evaluate(std::uint64_t code) {
  members_.clear();
  for (std::uint64_t rest = code; rest != 0; rest &= rest - 1)
    members_.push_back(renumbered_[static_cast<std::size_t>(std::countr_zero(rest))]);
  std::sort(members_.begin(), members_.end(), [](int a, int b) { return a > b; });
  const std::size_t n = members_.size();
  const std::size_t p = static_cast<std::size_t>(order_);
  // Entry (a, b), a <= b, at a n + b: the entry of the larger member a and
  // the smaller member b, as the enumeration's triangle holds it.
  for (std::size_t a = 0; a < n; ++a) {
    const std::size_t row = static_cast<std::size_t>(members_[a] - 1) * p;
    for (std::size_t b = a; b < n; ++b) {
      w_[a * n + b] = within_[row + static_cast<std::size_t>(members_[b] - 1)];
      t_[a * n + b] = total_[row + static_cast<std::size_t>(members_[b] - 1)];
    }
  }
  ExactOutcome outcome;
  double ratio = 1;
  for (std::size_t a = 0; a < n; ++a) {
    const std::size_t k = static_cast<std::size_t>(members_[a] - 1);
    const double wPivot = w_[a * n + a];
    const double tPivot = t_[a * n + a];
    const bool inTotal = !(tPivot > totalLimit_[k]);
    const bool inWithin = !(wPivot > withinLimit_[k]);
    if (inTotal || inWithin) {
      outcome.inTotal = inTotal;
      outcome.clearlySingular = (inTotal && !(tPivot > totalClear_[k])) || (inWithin && !(wPivot > withinClear_[k]));
      return outcome;
    }
    ratio = a == 0 ? static_cast<double>(Wide(wPivot) / tPivot) : static_cast<double>(Wide(wPivot) * ratio / tPivot);
    // Sweep the member out of the matrices of the members after it: the
    // multipliers are rounded to double, the products are not.
    for (std::size_t b = a + 1; b < n; ++b) {
      rW_[b] = static_cast<double>(Wide(w_[a * n + b]) / wPivot);
      rT_[b] = static_cast<double>(Wide(t_[a * n + b]) / tPivot);
    }
    for (std::size_t x = a + 1; x < n; ++x) {
      const Wide wax = w_[a * n + x];
      const Wide tax = t_[a * n + x];
      for (std::size_t y = x; y < n; ++y) {
        w_[x * n + y] = static_cast<double>(w_[x * n + y] - wax * rW_[y]);
        t_[x * n + y] = static_cast<double>(t_[x * n + y] - tax * rT_[y]);
      }
    }
  }
  outcome.ratio = ratio;
  return outcome;
}

}  // namespace engines::bound
