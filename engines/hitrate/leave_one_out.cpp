#include "engines/hitrate/leave_one_out.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace engines::hitrate {
namespace {

// The sum behind a dot product before its rounding to single precision, in
// the same order, for the tests that compare the fast path term by term.
double unroundedDot(const double* y, const double* x, int k) {
  double sum = 0.0;
  for (int i = 0; i < k; ++i) sum = sum + y[i] * x[i];
  return sum;
}

}  // namespace

float leaveOneOutScore(double* x, const double* m, int ng, int subjectCount, int group, const double* inverse, int ld,
                       const double* d, const double* mp, int k, ScoreTrace* trace) {
  const double a = ng - 1.0;
  const double b = subjectCount - 2.0;
  double e[maximumOrder] = {};
  double dCorrected[maximumOrder] = {};
  for (int i = 0; i < k; ++i) {
    e[i] = x[i] - m[i];
    x[i] = x[i] + e[i] / (2.0 * a) - mp[i];
    dCorrected[i] = group == 1 ? d[i] - e[i] / a : d[i] + e[i] / a;
  }
  const double f = ng / (a * b);
  double w[maximumOrder] = {};
  multiplyTransposed(e, inverse, w, k, ld);
  const double q = dotProduct(w, e, k, ld);
  if (trace) trace->quadraticForm = unroundedDot(w, e, k);
  multiply(inverse, e, w, k, ld);
  const double den = 1.0 - f * q;
  if (!(den > 0.0)) return std::numeric_limits<float>::quiet_NaN();
  double corrected[maximumOrder * maximumOrder] = {};
  for (int i = 1; i <= k; ++i)
    for (int j = i; j <= k; ++j) {
      at(corrected, i, j, maximumOrder) = at(inverse, i, j, ld) + ((w[j - 1] * w[i - 1]) * f) / den;
      at(corrected, j, i, maximumOrder) = at(corrected, i, j, maximumOrder);
    }
  double v[maximumOrder] = {};
  multiplyTransposed(x, corrected, v, k, maximumOrder);
  const double r = dotProduct(v, dCorrected, k, maximumOrder);
  if (trace) trace->product = unroundedDot(v, dCorrected, k);
  return static_cast<float>(r * (subjectCount - 3.0) / (subjectCount - 2.0));
}

AlignedValues::AlignedValues(std::size_t count) {
  if (count == 0) return;
  // 64 bytes, one cache line: a block of laneCount doubles.
  const std::size_t bytes = (count * sizeof(double) + 63) / 64 * 64;
  void* p = std::aligned_alloc(64, bytes);
  if (!p) throw std::bad_alloc();
  values_.reset(static_cast<double*>(p));
  for (std::size_t k = 0; k < count; ++k) values_[k] = 0.0;
}

void AlignedValues::Free::operator()(double* p) const { std::free(p); }

void prepareHitRate(HitRateData& data, const TwoGroupStatistics& statistics, const TwoGroupSubjects& subjects,
                    double cut) {
  const int p = statistics.predictorCount;
  const int n = subjects.count();
  data.predictorCount = p;
  data.subjectCount = n;
  data.cut = cut;
  data.statistics = &statistics;
  int members[2] = {};
  for (int row = 1; row <= n; ++row) ++members[subjects.group[static_cast<std::size_t>(row - 1)] == 1 ? 0 : 1];
  const int padded0 = (members[0] + laneCount - 1) / laneCount * laneCount;
  const int padded1 = (members[1] + laneCount - 1) / laneCount * laneCount;
  data.slots = padded0 + padded1;
  const std::size_t values = static_cast<std::size_t>(p) * static_cast<std::size_t>(data.slots);
  data.deviation = AlignedValues(values);
  data.fromMidpoint = AlignedValues(values);
  data.difference = AlignedValues(values);
  data.storageRow.assign(static_cast<std::size_t>(data.slots), 0);
  data.firstSlot[0] = 0;
  data.firstSlot[1] = padded0;
  const auto index = [&data](int i, int slot) {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(data.slots) + static_cast<std::size_t>(slot);
  };
  int next[2] = {0, padded0};
  for (int row = 1; row <= n; ++row) {
    const int g = subjects.group[static_cast<std::size_t>(row - 1)] == 1 ? 1 : 2;
    const int slot = next[g - 1]++;
    data.storageRow[static_cast<std::size_t>(slot)] = row;
    const double a = statistics.groupSizes[g - 1] - 1.0;
    for (int i = 1; i <= p; ++i) {
      const double x = subjects.value(row, i);
      const double e = x - statistics.mean(g, i);
      const double d = statistics.meanDifference[static_cast<std::size_t>(i - 1)];
      data.deviation.data()[index(i, slot)] = e;
      data.fromMidpoint.data()[index(i, slot)] =
          x + e / (2.0 * a) - statistics.midpoint[static_cast<std::size_t>(i - 1)];
      data.difference.data()[index(i, slot)] = g == 1 ? d - e / a : d + e / a;
    }
  }
  // Pad each group's last block with copies of its last subject, so every
  // lane computes defined values; the copies are never counted.
  for (int g = 0; g < 2; ++g) {
    data.memberCount[g] = members[g];
    if (members[g] == 0) continue;
    const int last = data.firstSlot[g] + members[g] - 1;
    const int end = data.firstSlot[g] + (members[g] + laneCount - 1) / laneCount * laneCount;
    for (int slot = last + 1; slot < end; ++slot) {
      data.storageRow[static_cast<std::size_t>(slot)] = data.storageRow[static_cast<std::size_t>(last)];
      for (int i = 1; i <= p; ++i) {
        data.deviation.data()[index(i, slot)] = data.deviation.data()[index(i, last)];
        data.fromMidpoint.data()[index(i, slot)] = data.fromMidpoint.data()[index(i, last)];
        data.difference.data()[index(i, slot)] = data.difference.data()[index(i, last)];
      }
    }
  }
}

namespace {

// One group's subjects of one subset.
struct GroupPass {
  int k;  // subset size
  // The subset's variables, from the group's first slot.
  const double* deviation[maximumOrder];
  const double* fromMidpoint[maximumOrder];
  const double* difference[maximumOrder];
  int memberCount;
  bool groupOne;
  const double* inverse;  // leading dimension maximumOrder
  double f, nMinus3, nMinus2, cut;
  const int* storageRow;  // per slot of the group
  float* scores;          // per table row, or null
  ScoreTrace* traces;     // per table row, or null
};

// Vectors of W lanes; a block of laneCount subjects is laneCount / W of
// them.  W is 4 where the processor has 256-bit vectors and 2 otherwise.
template <int W>
struct Lanes {
  typedef double Vector __attribute__((vector_size(W * sizeof(double))));
  typedef float Floats __attribute__((vector_size(W * sizeof(float))));
  typedef std::int64_t Mask __attribute__((vector_size(W * sizeof(std::int64_t))));
  // For reading the context's aligned double arrays W at a time.
  typedef double Aliased __attribute__((vector_size(W * sizeof(double)), may_alias));
  static constexpr int count = laneCount / W;
  using Block = Vector[count];
};

// Outputs i0 .. i0 + R - 1 of a matrix-vector product for a block, computed
// side by side: output i is the sum over j = 0 .. k - 1 of coefficient(i, j)
// times v[j], starting at 0 and in increasing j, as one output alone would
// be summed.  Several independent sums keep the adder busy while each waits
// for its previous term.  done(i, sum) receives the outputs in increasing i.
template <int W, int R, class Coefficient, class Done>
[[gnu::always_inline]] inline void sideBySide(int i0, int k, const Coefficient& coefficient,
                                              const typename Lanes<W>::Block* v, const Done& done) {
  constexpr int H = Lanes<W>::count;
  typename Lanes<W>::Block sum[R] = {};
  for (int j = 0; j < k; ++j) {
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) {
      const double c = coefficient(i0 + r, j);
#pragma GCC unroll 4
      for (int h = 0; h < H; ++h) sum[r][h] = sum[r][h] + c * v[j][h];
    }
  }
#pragma GCC unroll 4
  for (int r = 0; r < R; ++r) done(i0 + r, sum[r]);
}

// All k outputs, four at a time.
template <int W, class Coefficient, class Done>
[[gnu::always_inline]] inline void product(int k, const Coefficient& coefficient, const typename Lanes<W>::Block* v,
                                           const Done& done) {
  int i = 0;
  for (; i + 4 <= k; i += 4) sideBySide<W, 4>(i, k, coefficient, v, done);
  if (k - i == 3) sideBySide<W, 3>(i, k, coefficient, v, done);
  if (k - i == 2) sideBySide<W, 2>(i, k, coefficient, v, done);
  if (k - i == 1) sideBySide<W, 1>(i, k, coefficient, v, done);
}

// The leave-one-out score of laneCount subjects at a time.  Every lane goes
// through exactly the operations of leaveOneOutScore, in the same order, so
// each subject's score is bit for bit the same; only independent subjects
// share an instruction.  Returns the group's hits, or -1 when a score is
// undefined.
template <int W, int MaxK>
[[gnu::always_inline]] inline int scoreLanes(const GroupPass& pass) {
  using Vector = typename Lanes<W>::Vector;
  using Floats = typename Lanes<W>::Floats;
  using Mask = typename Lanes<W>::Mask;
  using Aliased = typename Lanes<W>::Aliased;
  using Block = typename Lanes<W>::Block;
  constexpr int H = Lanes<W>::count;
  const int k = pass.k;
  const double* const inv = pass.inverse;
  const double f = pass.f;
  constexpr int ld = maximumOrder;
  Block e[MaxK];
  Block x[MaxK];
  Block dc[MaxK];
  Block w[MaxK];
  Block b[MaxK][MaxK];
  // Column i of the inverse, row i of the inverse.
  const auto column = [inv](int i, int j) { return inv[j + ld * i]; };
  const auto row = [inv](int i, int j) { return inv[i + ld * j]; };
  int hits = 0;
  for (int first = 0; first < pass.memberCount; first += laneCount) {
    for (int i = 0; i < k; ++i)
      for (int h = 0; h < H; ++h) {
        e[i][h] = *reinterpret_cast<const Aliased*>(pass.deviation[i] + first + W * h);
        x[i][h] = *reinterpret_cast<const Aliased*>(pass.fromMidpoint[i] + first + W * h);
        dc[i][h] = *reinterpret_cast<const Aliased*>(pass.difference[i] + first + W * h);
      }
    // The quadratic form: (inverse^T e) . e, in increasing order of i.
    Block q = {};
    product<W>(k, column, e, [&](int i, const Block& sum) {
      for (int h = 0; h < H; ++h) q[h] = q[h] + sum[h] * e[i][h];
    });
    if (pass.traces)
      for (int l = 0; l < laneCount && first + l < pass.memberCount; ++l)
        pass.traces[pass.storageRow[first + l] - 1].quadraticForm = q[l / W][l % W];
    // Q carries single precision only.
    for (Vector& part : q) part = __builtin_convertvector(__builtin_convertvector(part, Floats), Vector);
    product<W>(k, row, e, [&](int i, const Block& sum) {
      for (int h = 0; h < H; ++h) w[i][h] = sum[h];
    });
    Block den;
    for (int h = 0; h < H; ++h) den[h] = 1.0 - f * q[h];
    for (int l = 0; l < laneCount; ++l)
      if (!(den[l / W][l % W] > 0.0)) return -1;
    // The corrected inverse, column by column: column i gets its elements
    // from row i down (each formed once from the upper triangle of the
    // inverse and mirrored into row i), the rows above it having come with
    // the earlier columns; then column i with x enters the product with d'.
    // Forming the next column's quotients overlaps this column's sums.
    Block r = {};
    for (int i = 0; i < k; ++i) {
      for (int j = i; j < k; ++j) {
        const double c = inv[i + ld * j];
        for (int h = 0; h < H; ++h) {
          const Vector v = c + ((w[j][h] * w[i][h]) * f) / den[h];
          b[i][j][h] = v;
          b[j][i][h] = v;
        }
      }
      Block sum = {};
      for (int j = 0; j < k; ++j)
        for (int h = 0; h < H; ++h) sum[h] = sum[h] + b[i][j][h] * x[j][h];
      for (int h = 0; h < H; ++h) r[h] = r[h] + sum[h] * dc[i][h];
    }
    Floats score[H];
    const int valid = pass.memberCount - first < laneCount ? pass.memberCount - first : laneCount;
    for (int h = 0; h < H; ++h) {
      const Vector rounded = __builtin_convertvector(__builtin_convertvector(r[h], Floats), Vector);
      score[h] = __builtin_convertvector(rounded * pass.nMinus3 / pass.nMinus2, Floats);
      // Lanes past the group's last subject hold copies and are not counted.
      Vector lane;
      for (int l = 0; l < W; ++l) lane[l] = W * h + l;
      const Mask counted = lane < static_cast<double>(valid);
      const Vector widened = __builtin_convertvector(score[h], Vector);
      const Mask undefined = (widened != widened) & counted;
      const Mask hit = (pass.groupOne ? widened > pass.cut : widened <= pass.cut) & counted;
      for (int l = 0; l < W; ++l) {
        if (undefined[l]) return -1;
        hits -= static_cast<int>(hit[l]);
      }
    }
    if (pass.scores || pass.traces)
      for (int l = 0; l < valid; ++l) {
        const int subject = pass.storageRow[first + l] - 1;
        if (pass.scores) pass.scores[subject] = score[l / W][l % W];
        if (pass.traces) pass.traces[subject].product = r[l / W][l % W];
      }
  }
  return hits;
}

// The same arithmetic in 256-bit and in 128-bit vectors; IEEE operations
// give the same bits in either (and no multiply-add is ever fused).  The
// work arrays are sized for the subset: small ones stay compact in cache.
[[gnu::target("avx2")]] int scoreGroupWide(const GroupPass& pass) {
  return pass.k <= 16 ? scoreLanes<4, 16>(pass) : scoreLanes<4, maximumOrder>(pass);
}
int scoreGroupNarrow(const GroupPass& pass) {
  return pass.k <= 16 ? scoreLanes<2, 16>(pass) : scoreLanes<2, maximumOrder>(pass);
}

int scoreGroup(const GroupPass& pass, int vectorLanes) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && vectorLanes != 2 ? scoreGroupWide(pass) : scoreGroupNarrow(pass);
}

}  // namespace

Evaluation evaluateSubset(const HitRateData& data, HitRateWorkspace& workspace, const int* variables, int k,
                          int hits[2], float* scores, ScoreTrace* traces) {
  const TwoGroupStatistics& statistics = *data.statistics;
  hits[0] = hits[1] = 0;
  if (k == 0) return Evaluation::leftOut;
  constexpr int ld = HitRateWorkspace::ld;

  for (int c = 0; c < k; ++c)
    for (int l = 0; l < k; ++l)
      at(workspace.covariance, c + 1, l + 1, ld) = statistics.covariance(variables[c], variables[l]);
  if (invertSymmetric(workspace.covariance, workspace.inverse, workspace.eigenvalues, workspace.work, k, ld) !=
      InversionStatus::ok)
    return Evaluation::leftOut;

  int found[2] = {};
  for (int g = 0; g < 2; ++g) {
    GroupPass pass;
    pass.k = k;
    for (int c = 0; c < k; ++c) {
      pass.deviation[c] = data.deviationOf(variables[c]) + data.firstSlot[g];
      pass.fromMidpoint[c] = data.fromMidpointOf(variables[c]) + data.firstSlot[g];
      pass.difference[c] = data.differenceOf(variables[c]) + data.firstSlot[g];
    }
    pass.memberCount = data.memberCount[g];
    pass.groupOne = g == 0;
    pass.inverse = workspace.inverse;
    const double ng = statistics.groupSizes[g];
    pass.f = ng / ((ng - 1.0) * (data.subjectCount - 2.0));
    pass.nMinus3 = data.subjectCount - 3.0;
    pass.nMinus2 = data.subjectCount - 2.0;
    pass.cut = data.cut;
    pass.storageRow = data.storageRow.data() + data.firstSlot[g];
    pass.scores = scores;
    pass.traces = traces;
    found[g] = scoreGroup(pass, data.vectorLanes);
    if (found[g] < 0) return Evaluation::leftOut;
  }
  hits[0] = found[0];
  hits[1] = found[1];
  return Evaluation::counted;
}

}  // namespace engines::hitrate
