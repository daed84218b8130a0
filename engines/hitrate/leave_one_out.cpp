#include "engines/hitrate/leave_one_out.h"

#include <limits>

namespace engines::hitrate {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// r times (N - 3) / (N - 2): the score, with the product and the score
// rounded to single precision for the classic program.
double scaledScore(double r, int subjectCount, ScorePrecision precision) {
  if (precision == ScorePrecision::full) return r * (subjectCount - 3.0) / (subjectCount - 2.0);
  const double rounded = static_cast<float>(r);
  return static_cast<float>(rounded * (subjectCount - 3.0) / (subjectCount - 2.0));
}

// r = (B' x) . d' with B the symmetric matrix whose upper triangle is
// upper(i, j), i <= j: the sums in increasing order, as the side-by-side
// evaluation forms them.
template <class Upper>
double correctedProduct(const Upper& upper, const double* fromMidpoint, const double* difference, int k) {
  double r = 0.0;
  for (int i = 0; i < k; ++i) {
    double sum = 0.0;
    for (int j = 0; j < k; ++j) sum = sum + (i <= j ? upper(i, j) : upper(j, i)) * fromMidpoint[j];
    r = r + sum * difference[i];
  }
  return r;
}

}  // namespace

void subjectTerms(const TwoGroupStatistics& statistics, const double* x, int group, double* deviation,
                  double* fromMidpoint, double* difference) {
  const long double a = statistics.groupSizes[group - 1] - 1.0L;
  for (int i = 1; i <= statistics.predictorCount; ++i) {
    const long double e = statistics.deviation(group, i, x[i - 1]);
    const long double d = statistics.difference(i);
    // Without the subject its group's mean moves by -e/a and the midpoint by
    // -e/(2a); the subject's own mean lies d/2 from the midpoint, on its
    // group's side.
    deviation[i - 1] = static_cast<double>(e);
    fromMidpoint[i - 1] = static_cast<double>(e + e / (2.0L * a) + (group == 1 ? d / 2.0L : -d / 2.0L));
    difference[i - 1] = static_cast<double>(group == 1 ? d - e / a : d + e / a);
  }
}

double leaveOneOutScore(const double* deviation, const double* fromMidpoint, const double* difference, int ng,
                        int subjectCount, const double* inverse, int ld, int k, ScorePrecision precision,
                        ScoreTrace* trace) {
  const double a = ng - 1.0;
  const double b = subjectCount - 2.0;
  const double f = ng / (a * b);
  double w[maximumOrder] = {};
  multiplyTransposed(deviation, inverse, w, k, ld);
  double q = 0.0;
  for (int i = 0; i < k; ++i) q = q + w[i] * deviation[i];
  if (trace) trace->quadraticForm = q;
  multiply(inverse, deviation, w, k, ld);
  const double den = 1.0 - f * q;
  if (!(den >= refitBelow)) return notANumber;
  const double r =
      correctedProduct([&](int i, int j) { return at(inverse, i + 1, j + 1, ld) + ((w[j] * w[i]) * f) / den; },
                       fromMidpoint, difference, k);
  if (trace) trace->product = r;
  return scaledScore(r, subjectCount, precision);
}

void LeftOutCovariances::reset(int subjects, int predictors) {
  predictors_ = predictors;
  once_ = std::make_unique<std::once_flag[]>(static_cast<std::size_t>(subjects));
  matrices_.assign(static_cast<std::size_t>(subjects), {});
}

const double* LeftOutCovariances::of(int row, const TwoGroupStatistics& statistics,
                                     const TwoGroupSubjects& subjects) const {
  const std::size_t index = static_cast<std::size_t>(row - 1);
  std::call_once(once_[index], [&] {
    // The subject's group without it, in two passes about the group's first
    // subject: its mean, then the sums of products of deviations from that
    // mean (less the square of what the deviations still sum to); the other
    // group's sums as they are.
    const int p = predictors_;
    const int g = subjects.group[index];
    const std::size_t size = static_cast<std::size_t>(p);
    std::vector<long double> mean(size, 0.0L), rest(size, 0.0L), sums(size * size, 0.0L);
    std::vector<long double> y(size);
    long double count = 0;
    const auto load = [&](int n) {
      for (int i = 1; i <= p; ++i)
        y[static_cast<std::size_t>(i - 1)] =
            static_cast<long double>(subjects.value(n, i)) - statistics.origin[TwoGroupStatistics::at(g, i)];
    };
    for (int n = 1; n <= subjects.count(); ++n) {
      if (n == row || subjects.group[static_cast<std::size_t>(n - 1)] != g) continue;
      load(n);
      for (std::size_t i = 0; i < size; ++i) mean[i] += y[i];
      ++count;
    }
    for (std::size_t i = 0; i < size; ++i) mean[i] /= count;
    for (int n = 1; n <= subjects.count(); ++n) {
      if (n == row || subjects.group[static_cast<std::size_t>(n - 1)] != g) continue;
      load(n);
      for (std::size_t i = 0; i < size; ++i) {
        y[i] -= mean[i];
        rest[i] += y[i];
      }
      for (std::size_t j = 0; j < size; ++j)
        for (std::size_t i = 0; i <= j; ++i) sums[i + size * j] += y[i] * y[j];
    }
    std::vector<double>& matrix = matrices_[index];
    matrix.assign(size * size, 0.0);
    const long double divisor = statistics.subjectCount - 2.0L;
    for (int j = 1; j <= p; ++j)
      for (int i = 1; i <= j; ++i) {
        const std::size_t at = static_cast<std::size_t>(i - 1) + size * static_cast<std::size_t>(j - 1);
        const long double own =
            sums[at] - rest[static_cast<std::size_t>(i - 1)] * rest[static_cast<std::size_t>(j - 1)] / count;
        const double c = static_cast<double>((own + statistics.squares(3 - g, i, j)) / divisor);
        matrix[at] = c;
        matrix[static_cast<std::size_t>(j - 1) + size * static_cast<std::size_t>(i - 1)] = c;
      }
  });
  return matrices_[index].data();
}

void prepareHitRate(HitRateData& data, const TwoGroupStatistics& statistics, const TwoGroupSubjects& subjects,
                    double cut, ScorePrecision precision) {
  const int p = statistics.predictorCount;
  const int n = subjects.count();
  data.predictorCount = p;
  data.subjectCount = n;
  data.cut = cut;
  data.precision = precision;
  data.statistics = &statistics;
  data.subjects = &subjects;
  data.leftOut.reset(n, p);
  int members[2] = {};
  for (int row = 1; row <= n; ++row) ++members[subjects.group[static_cast<std::size_t>(row - 1)] == 1 ? 0 : 1];
  const int padded0 = (members[0] + laneCount - 1) / laneCount * laneCount;
  const int padded1 = (members[1] + laneCount - 1) / laneCount * laneCount;
  data.slots = padded0 + padded1;
  const std::size_t values = static_cast<std::size_t>(p) * static_cast<std::size_t>(data.slots);
  data.deviation = numeric::AlignedDoubles(values);
  data.fromMidpoint = numeric::AlignedDoubles(values);
  data.difference = numeric::AlignedDoubles(values);
  data.storageRow.assign(static_cast<std::size_t>(data.slots), 0);
  data.slotOfRow.assign(static_cast<std::size_t>(n), 0);
  data.firstSlot[0] = 0;
  data.firstSlot[1] = padded0;
  const auto index = [&data](int i, int slot) {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(data.slots) + static_cast<std::size_t>(slot);
  };
  int next[2] = {0, padded0};
  std::vector<double> terms(3 * static_cast<std::size_t>(p));
  double* const e = terms.data();
  double* const xm = e + p;
  double* const dc = xm + p;
  for (int row = 1; row <= n; ++row) {
    const int g = subjects.group[static_cast<std::size_t>(row - 1)] == 1 ? 1 : 2;
    const int slot = next[g - 1]++;
    data.storageRow[static_cast<std::size_t>(slot)] = row;
    data.slotOfRow[static_cast<std::size_t>(row - 1)] = slot;
    subjectTerms(statistics, subjects.values.data() + static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(p),
                 g, e, xm, dc);
    for (int i = 1; i <= p; ++i) {
      data.deviation.data()[index(i, slot)] = e[i - 1];
      data.fromMidpoint.data()[index(i, slot)] = xm[i - 1];
      data.difference.data()[index(i, slot)] = dc[i - 1];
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

bool refitScore(const HitRateData& data, int row, const int* variables, int k, double* score, ScoreTrace* trace) {
  constexpr int ld = maximumOrder;
  const int p = data.predictorCount;
  const double* const without = data.leftOut.of(row, *data.statistics, *data.subjects);
  double covariance[ld * ld], inverse[ld * ld], work[ld * ld], eigenvalues[ld];
  for (int c = 0; c < k; ++c)
    for (int l = 0; l < k; ++l)
      at(covariance, c + 1, l + 1, ld) =
          without[static_cast<std::size_t>(variables[c] - 1) +
                  static_cast<std::size_t>(p) * static_cast<std::size_t>(variables[l] - 1)];
  if (invertSymmetric(covariance, inverse, eigenvalues, work, k, ld) != InversionStatus::ok) return false;
  const int slot = data.slotOfRow[static_cast<std::size_t>(row - 1)];
  double xm[ld], dc[ld];
  for (int c = 0; c < k; ++c) {
    xm[c] = data.fromMidpointOf(variables[c])[slot];
    dc[c] = data.difference.data()[static_cast<std::size_t>(variables[c] - 1) * static_cast<std::size_t>(data.slots) +
                                   static_cast<std::size_t>(slot)];
  }
  const double r = correctedProduct([&](int i, int j) { return at(inverse, i + 1, j + 1, ld); }, xm, dc, k);
  if (trace) trace->product = r;
  *score = scaledScore(r, data.subjectCount, data.precision);
  return true;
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
  bool singlePrecision;
  // For the subjects whose scores are refitted.
  const HitRateData* data;
  const int* variables;
  double* scores;      // per table row, or null
  ScoreTrace* traces;  // per table row, or null
};

// Vectors of W lanes; a block of laneCount subjects is laneCount / W of
// them.  W is 4 where the processor has 256-bit vectors and 2 otherwise.
template <int W>
struct Lanes {
  typedef double Vector __attribute__((vector_size(W * sizeof(double))));
  typedef float Floats __attribute__((vector_size(W * sizeof(float))));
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
// share an instruction.  A subject whose den is below refitBelow gets
// refitScore's score.  Returns the group's hits, or -1 when a score is
// undefined.
template <int W, int MaxK>
[[gnu::always_inline]] inline int scoreLanes(const GroupPass& pass) {
  using Vector = typename Lanes<W>::Vector;
  using Floats = typename Lanes<W>::Floats;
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
    product<W>(k, row, e, [&](int i, const Block& sum) {
      for (int h = 0; h < H; ++h) w[i][h] = sum[h];
    });
    Block den;
    for (int h = 0; h < H; ++h) den[h] = 1.0 - f * q[h];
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
    Block score;
    for (int h = 0; h < H; ++h) {
      if (pass.singlePrecision) {
        const Vector rounded = __builtin_convertvector(__builtin_convertvector(r[h], Floats), Vector);
        score[h] =
            __builtin_convertvector(__builtin_convertvector(rounded * pass.nMinus3 / pass.nMinus2, Floats), Vector);
      } else {
        score[h] = r[h] * pass.nMinus3 / pass.nMinus2;
      }
    }
    // Lanes past the group's last subject hold copies and are not counted.
    const int valid = pass.memberCount - first < laneCount ? pass.memberCount - first : laneCount;
    for (int l = 0; l < valid; ++l) {
      const int subject = pass.storageRow[first + l];
      double s = score[l / W][l % W];
      double product = r[l / W][l % W];
      if (!(den[l / W][l % W] >= refitBelow)) {
        ScoreTrace refitted;
        if (!refitScore(*pass.data, subject, pass.variables, k, &s, &refitted)) return -1;
        product = refitted.product;
      }
      if (s != s) return -1;
      if (pass.groupOne ? s > pass.cut : s <= pass.cut) ++hits;
      if (pass.scores) pass.scores[subject - 1] = s;
      if (pass.traces) pass.traces[subject - 1] = {q[l / W][l % W], product};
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
                          int hits[2], double* scores, ScoreTrace* traces) {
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
    pass.singlePrecision = data.precision == ScorePrecision::single;
    pass.data = &data;
    pass.variables = variables;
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
