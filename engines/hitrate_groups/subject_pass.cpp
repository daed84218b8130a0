#include "engines/hitrate_groups/subject_pass.h"

// The rule's helpers take and return vectors of every width; they are
// always inlined into the function of their width, so no call passes a
// vector across the ABI of another target.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engines/hitrate_groups/classification_rule.h"
#include "engines/hitrate_groups/subject_refit.h"

namespace engines::hitrate_groups {

namespace {

template <int W>
struct Lanes {
  typedef double Vector __attribute__((vector_size(W * sizeof(double))));
  typedef std::int64_t Mask __attribute__((vector_size(W * sizeof(std::int64_t))));
  // Loads and stores of the 64-byte-aligned columns, W at a time.
  typedef double Aliased __attribute__((vector_size(W * sizeof(double)), may_alias));
};

template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::Vector load(const double* p) {
  return *reinterpret_cast<const typename Lanes<W>::Aliased*>(p);
}
template <int W>
[[gnu::always_inline]] inline void store(double* p, typename Lanes<W>::Vector v) {
  *reinterpret_cast<typename Lanes<W>::Aliased*>(p) = v;
}

template <int W>
[[gnu::always_inline]] inline PassOutcome passLanes(const SubjectPass& pass) {
  using Vector = typename Lanes<W>::Vector;
  using Mask = typename Lanes<W>::Mask;
  Mask refits = {};
  Mask hits = {};
  const int others = pass.others;
  for (int i = 0; i < pass.lanes; i += W) {
    const Vector z = load<W>(pass.residual + i) * pass.reciprocal;
    const Vector q = load<W>(pass.parentQ + i) + z * z;
    if (pass.childQ) store<W>(pass.childQ + i, q);
    if (pass.live > 0) store<W>(pass.z + i, z);
    const Vector share = removalShare(q, pass.c);
    // Below refitShare (or not a number) the share's rounding may be all
    // of it: the subject is refitted, and its hit counted there.
    Mask counted;
    __builtin_memcpy(&counted, pass.counted + i, sizeof counted);
    const Mask refit = ~(share >= refitShare) & counted;
    __builtin_memcpy(pass.refit + i, &refit, sizeof refit);
    refits |= refit;
    if (!pass.classify) {
      if (pass.childU)
        for (int k = 0; k < others; ++k) {
          const std::size_t at = static_cast<std::size_t>(k) * pass.uStride + static_cast<std::size_t>(i);
          store<W>(pass.childU + at, load<W>(pass.parentU + at) + z * pass.step[k]);
        }
      continue;
    }
    const Vector tau = removalFactor(share, pass.c);
    const Vector own = scoreOf(ownDistance(q, tau, pass.c), pass.ownLogPrior, pass.halfK);
    Mask hit = ~Mask{};
    for (int k = 0; k < others; ++k) {
      const std::size_t at = static_cast<std::size_t>(k) * pass.uStride + static_cast<std::size_t>(i);
      const Vector u = load<W>(pass.parentU + at) + z * pass.step[k];
      if (pass.childU) store<W>(pass.childU + at, u);
      const Vector other = scoreOf(otherDistance(q, u, tau, pass.squaredLength[k]), pass.otherLogPrior[k], pass.halfK);
      // A tie goes to the later group.
      hit &= k < pass.earlier ? own >= other : own > other;
    }
    hits -= hit & counted & ~refit;
  }
  for (int w = 0; w < pass.live; ++w) {
    const double l = pass.coefficient[w];
    const double* from = pass.parentColumns + static_cast<std::size_t>(w) * pass.parentStride;
    double* to = pass.childColumns + static_cast<std::size_t>(w) * pass.childStride;
    for (int i = 0; i < pass.lanes; i += W) store<W>(to + i, load<W>(from + i) - l * load<W>(pass.z + i));
  }
  PassOutcome outcome;
  for (int l = 0; l < W; ++l) {
    outcome.hits += static_cast<int>(hits[l]);
    outcome.refit = outcome.refit || refits[l] != 0;
  }
  return outcome;
}

// The same arithmetic in 512-, 256- and 128-bit vectors: IEEE operations
// lane by lane, no multiply-add ever fused, so the same bits in each.
[[gnu::target("avx512f")]] PassOutcome passWidest(const SubjectPass& pass) { return passLanes<8>(pass); }
[[gnu::target("avx2")]] PassOutcome passWide(const SubjectPass& pass) { return passLanes<4>(pass); }
PassOutcome passNarrow(const SubjectPass& pass) { return passLanes<2>(pass); }

}  // namespace

int widestLanes() {
  static const int lanes = __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx2") ? 4 : 2;
  return lanes;
}

PassOutcome runSubjectPass(const SubjectPass& pass, int vectorLanes) {
  const int widest = widestLanes();
  const int lanes = vectorLanes <= 0 || vectorLanes > widest ? widest : vectorLanes;
  if (lanes >= 8) return passWidest(pass);
  if (lanes >= 4) return passWide(pass);
  return passNarrow(pass);
}

}  // namespace engines::hitrate_groups
