/*
 * Computes one subset's ratio as the product of pivot ratios from two eliminations run side by
 * side, one on the within matrix and one on the total matrix. The constructor permutes both
 * matrices into the enumeration's numbering; evaluate translates a code into that numbering,
 * gathers the members' entries into scratch and has each pivot judged before dividing by it.
 * Scratch and the verdict table belong to the object, so two threads must not evaluate through the
 * same one.
 */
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

}  // namespace

ExactRatio::ExactRatio(const sscp::SscpMatrices& unscaled, const allsubsets::RankingOptions& options) {
  const sscp::SscpMatrices matrices = allsubsets::equilibrated(unscaled);
  const int p = matrices.within.order;
  order_ = p;
  renumbered_.assign(static_cast<std::size_t>(p), 0);
  // The two tables are inverses: with three variables and variable 1 forced, an original_ of {2,
  // 3, 1} gives a renumbered_ of {3, 1, 2}.
  original_ = allsubsets::freeFirst(p, options.forced);
  for (int k = 1; k <= p; ++k)
    renumbered_[static_cast<std::size_t>(original_[static_cast<std::size_t>(k - 1)] - 1)] = k;
  const std::size_t n = static_cast<std::size_t>(p);
  within_.assign(n * n, 0.0);
  total_.assign(n * n, 0.0);
  judge_ = allsubsets::DependenceJudge(matrices, original_, options.dependenceTolerance,
                                       std::numeric_limits<double>::epsilon() / 2);
  for (int r = 1; r <= p; ++r) {
    const int a = original_[static_cast<std::size_t>(r - 1)];
    for (int c = 1; c <= p; ++c) {
      const int b = original_[static_cast<std::size_t>(c - 1)];
      within_[static_cast<std::size_t>(r - 1) * n + static_cast<std::size_t>(c - 1)] = matrices.within(a, b);
      total_[static_cast<std::size_t>(r - 1) * n + static_cast<std::size_t>(c - 1)] = matrices.total(a, b);
    }
  }
  members_.reserve(n);
  w_.assign(n * n, 0.0);
  t_.assign(n * n, 0.0);
  rW_.assign(n, 0.0);
  rT_.assign(n, 0.0);
  scratch_.assign(judge_.scratchSize(), 0.0);
  judged_.assign(std::size_t{1} << judgedBits, Judged{});
}

allsubsets::Verdict ExactRatio::judgedOnce(std::uint64_t chain, int size, int k, double wPivot, double tPivot,
                                           const allsubsets::Bounds& rest) {
  // The top 12 bits of the product pick one of 4096 slots. The full chain is compared next, so a
  // collision costs a new judgement but cannot return another set's verdict; a chain has at least
  // one bit set, so it cannot match an empty slot.
  Judged& entry = judged_[static_cast<std::size_t>((chain * 0x9E3779B97F4A7C15ULL) >> (64 - judgedBits))];
  if (entry.chain != chain) entry = {chain, judge_.judge(chain, size, k, wPivot, tPivot, rest, scratch_.data())};
  return entry.verdict;
}

ExactOutcome ExactRatio::evaluate(std::uint64_t code) {
  members_.clear();
  // Clearing the lowest set bit each time walks the members: code 0b1010 gives bits 1 and 3, which
  // are variables 2 and 4.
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
  // The enumeration's verdicts on the members swept so far, in its order.
  allsubsets::Bounds bounds;
  std::uint64_t chain = 0;
  for (std::size_t a = 0; a < n; ++a) {
    const int k = members_[a];
    chain |= std::uint64_t{1} << (k - 1);
    const double wPivot = w_[a * n + a];
    const double tPivot = t_[a * n + a];
    allsubsets::Verdict verdict;
    // This test writes its bounds straight into verdict; when it fails, the judge's verdict
    // replaces them whole. Either way the bounds carry over to the next member, so members must be
    // judged in sweep order.
    if (!judge_.plainlyIndependent(k, wPivot, tPivot, bounds, verdict.bounds.bound[allsubsets::withinSide],
                                   verdict.bounds.bound[allsubsets::totalSide]))
      verdict = judgedOnce(chain, static_cast<int>(a) + 1, k, wPivot, tPivot, bounds);
    bounds = verdict.bounds;
    judge_.passOn(bounds, static_cast<int>(a) + 1);
    if (verdict.dependent) {
      outcome.inTotal = verdict.inTotal;
      outcome.clearlySingular = verdict.clearly;
      return outcome;
    }
    // Pivots 2 and 4, then 3 and 4, give 0.5 and then 3 * 0.5 / 4 = 0.375. The order of operations
    // and the one rounding per member affect the last bits.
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
  // An empty code skips the loop and gets ratio 1.
  outcome.ratio = ratio;
  return outcome;
}

}  // namespace engines::bound
