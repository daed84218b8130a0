#include "hitrankr/hitrate.h"

#include <limits>

namespace hitrankr {
namespace {

// The sum behind a dot product before its rounding to single precision, in
// the same order, for the tests that compare the fast path term by term.
double unroundedDot(const Vector15& y, const Vector15& x, int k) {
  double sum = 0.0;
  for (int i = 0; i < k; ++i) sum = sum + y[i] * x[i];
  return sum;
}

}  // namespace

float leaveOneOutScore(Vector15& x, const Vector15& m, std::int16_t ng, std::int16_t subjectCount, int group,
                       const Matrix15& inverse, const Vector15& d, const Vector15& mp, std::int16_t k,
                       ScoreTrace* trace) {
  constexpr std::int16_t ld = variableSlots;
  const double a = ng - 1.0;
  const double b = subjectCount - 2.0;
  Vector15 e = {};
  Vector15 dCorrected = {};
  for (int i = 0; i < k; ++i) {
    e[i] = x[i] - m[i];
    x[i] = x[i] + e[i] / (2.0 * a) - mp[i];
    dCorrected[i] = group == 1 ? d[i] - e[i] / a : d[i] + e[i] / a;
  }
  const double f = ng / (a * b);
  Vector15 w = {};
  multiplyTransposed(e, inverse, w, k, ld);
  const double q = dotProduct(w, e, k, ld);
  if (trace) trace->quadraticForm = unroundedDot(w, e, k);
  multiply(inverse, e, w, k, ld);
  const double den = 1.0 - f * q;
  if (!(den > 0.0)) return std::numeric_limits<float>::quiet_NaN();
  Matrix15 corrected = {};
  for (int i = 1; i <= k; ++i)
    for (int j = i; j <= k; ++j) {
      at(corrected, i, j) = at(inverse, i, j) + ((w[j - 1] * w[i - 1]) * f) / den;
      at(corrected, j, i) = at(corrected, i, j);
    }
  Vector15 v = {};
  multiplyTransposed(x, corrected, v, k, ld);
  const double r = dotProduct(v, dCorrected, k, ld);
  if (trace) trace->product = unroundedDot(v, dCorrected, k);
  return static_cast<float>(r * (subjectCount - 3.0) / (subjectCount - 2.0));
}

void prepareHitRate(HitRateContext& context, const RunSettings& settings, const GroupStatistics& statistics,
                    const SubjectTable& subjects) {
  const int p = settings.predictorCount;
  const int n = statistics.subjectCount;
  context.predictorCount = p;
  context.subjectCount = n;
  context.cut = settings.logPriorRatio;
  context.statistics = &statistics;
  int members[2] = {};
  for (int row = 1; row <= n; ++row) ++members[static_cast<int>(subjects.at(row, p + 1)) == 1 ? 0 : 1];
  const int padded0 = (members[0] + laneCount - 1) / laneCount * laneCount;
  context.firstSlot[0] = 0;
  context.firstSlot[1] = padded0;
  int next[2] = {0, padded0};
  for (int row = 1; row <= n; ++row) {
    const int g = static_cast<int>(subjects.at(row, p + 1)) == 1 ? 1 : 2;
    const int slot = next[g - 1]++;
    context.storageRow[slot] = static_cast<std::int16_t>(row);
    const double a = statistics.groupSizes[g - 1] - 1.0;
    for (int i = 1; i <= p; ++i) {
      const double x = subjects.at(row, i);
      const double e = x - statistics.mean(g, i);
      const double d = statistics.meanDifference[i - 1];
      context.deviation[i - 1][slot] = e;
      context.fromMidpoint[i - 1][slot] = x + e / (2.0 * a) - statistics.midpoint[i - 1];
      context.difference[i - 1][slot] = g == 1 ? d - e / a : d + e / a;
    }
  }
  // Pad each group's last block with copies of its last subject, so every
  // lane computes defined values; the copies are never counted.
  for (int g = 0; g < 2; ++g) {
    context.memberCount[g] = members[g];
    if (members[g] == 0) continue;
    const int last = context.firstSlot[g] + members[g] - 1;
    const int end = context.firstSlot[g] + (members[g] + laneCount - 1) / laneCount * laneCount;
    for (int slot = last + 1; slot < end; ++slot) {
      context.storageRow[slot] = context.storageRow[last];
      for (int i = 0; i < p; ++i) {
        context.deviation[i][slot] = context.deviation[i][last];
        context.fromMidpoint[i][slot] = context.fromMidpoint[i][last];
        context.difference[i][slot] = context.difference[i][last];
      }
    }
  }
}

namespace {

// One group's subjects of one subset.
struct GroupPass {
  int k;  // subset size
  // The subset's variables, from the group's first slot.
  const double* deviation[maximumPredictors];
  const double* fromMidpoint[maximumPredictors];
  const double* difference[maximumPredictors];
  int memberCount;
  bool groupOne;
  const double* inverse;  // leading dimension variableSlots
  double f, nMinus3, nMinus2, cut;
  const std::int16_t* storageRow;  // per slot of the group
  float* scores;                   // per table row, or null
  ScoreTrace* traces;              // per table row, or null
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
template <int W>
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
  Block e[maximumPredictors];
  Block x[maximumPredictors];
  Block dc[maximumPredictors];
  Block w[maximumPredictors];
  Block b[maximumPredictors][maximumPredictors];
  // Column i of the inverse, row i of the inverse.
  const auto column = [inv](int i, int j) { return inv[j + variableSlots * i]; };
  const auto row = [inv](int i, int j) { return inv[i + variableSlots * j]; };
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
        const double c = inv[i + variableSlots * j];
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
// give the same bits in either (and no multiply-add is ever fused).
[[gnu::target("avx2")]] int scoreGroupWide(const GroupPass& pass) { return scoreLanes<4>(pass); }
int scoreGroupNarrow(const GroupPass& pass) { return scoreLanes<2>(pass); }

int scoreGroup(const GroupPass& pass, int vectorLanes) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && vectorLanes != 2 ? scoreGroupWide(pass) : scoreGroupNarrow(pass);
}

}  // namespace

Evaluation evaluateSubset(HitRateContext& context, const bool* membership, SubsetRecord& record, float* scores,
                          ScoreTrace* traces) {
  const GroupStatistics& statistics = *context.statistics;
  const int p = context.predictorCount;
  int variable[maximumPredictors];
  int k = 0;
  for (int i = 1; i <= p; ++i)
    if (membership[i - 1]) variable[k++] = i;

  record = SubsetRecord{};
  for (int c = 0; c < k; ++c) record(c + 1) = static_cast<std::int16_t>(variable[c]);
  record(16) = static_cast<std::int16_t>(k);
  if (k == 0) return Evaluation::leftOut;

  for (int c = 0; c < k; ++c)
    for (int l = 0; l < k; ++l)
      at(context.covariance, c + 1, l + 1) = at(statistics.pooledCovariance, variable[c], variable[l]);
  const std::int16_t order = static_cast<std::int16_t>(k);
  if (invertSymmetric(context.covariance, context.inverse, context.eigenvalues, context.work, order, variableSlots) !=
      InversionStatus::ok)
    return Evaluation::leftOut;

  int hits[2] = {};
  for (int g = 0; g < 2; ++g) {
    GroupPass pass;
    pass.k = k;
    for (int c = 0; c < k; ++c) {
      pass.deviation[c] = &context.deviation[variable[c] - 1][context.firstSlot[g]];
      pass.fromMidpoint[c] = &context.fromMidpoint[variable[c] - 1][context.firstSlot[g]];
      pass.difference[c] = &context.difference[variable[c] - 1][context.firstSlot[g]];
    }
    pass.memberCount = context.memberCount[g];
    pass.groupOne = g == 0;
    pass.inverse = context.inverse;
    const double ng = statistics.groupSizes[g];
    pass.f = ng / ((ng - 1.0) * (context.subjectCount - 2.0));
    pass.nMinus3 = context.subjectCount - 3.0;
    pass.nMinus2 = context.subjectCount - 2.0;
    pass.cut = context.cut;
    pass.storageRow = &context.storageRow[context.firstSlot[g]];
    pass.scores = scores;
    pass.traces = traces;
    hits[g] = scoreGroup(pass, context.vectorLanes);
    if (hits[g] < 0) return Evaluation::leftOut;
  }
  record(17) = static_cast<std::int16_t>(hits[0]);
  record(18) = static_cast<std::int16_t>(hits[1]);
  record(19) = static_cast<std::int16_t>(hits[0] + hits[1]);
  return Evaluation::counted;
}

}  // namespace hitrankr
