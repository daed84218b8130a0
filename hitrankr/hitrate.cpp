#include "hitrankr/hitrate.h"

#include <cstring>
#include <limits>

namespace hitrankr {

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
  if (trace) {
    double sum = 0.0;
    for (int i = 0; i < k; ++i) sum = sum + w[i] * e[i];
    trace->quadraticForm = sum;
  }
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
  if (trace) {
    double sum = 0.0;
    for (int i = 0; i < k; ++i) sum = sum + v[i] * dCorrected[i];
    trace->product = sum;
  }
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
    const int g = static_cast<int>(subjects.at(row, p + 1)) == 1 ? 0 : 1;
    const int slot = next[g]++;
    context.storageRow[slot] = static_cast<std::int16_t>(row);
    for (int i = 1; i <= p; ++i) context.values[i - 1][slot] = subjects.at(row, i);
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
      for (int i = 0; i < p; ++i) context.values[i][slot] = context.values[i][last];
    }
  }
}

namespace {

typedef double Lanes __attribute__((vector_size(laneCount * sizeof(double))));
typedef float FloatLanes __attribute__((vector_size(laneCount * sizeof(float))));

// One group's subjects of one subset.
struct GroupPass {
  int k;                                     // subset size
  const double* columns[maximumPredictors];  // the subset's variables, from the group's first slot
  int memberCount;
  bool groupOne;
  double mean[maximumPredictors];  // the group's means on the subset
  const double* difference;        // subset components
  const double* midpoint;
  const double* inverse;  // leading dimension variableSlots
  double a, twoA, f, nMinus3, nMinus2, cut;
  const std::int16_t* storageRow;  // per slot of the group
  float* scores;                   // per table row, or null
  ScoreTrace* traces;              // per table row, or null
};

// The leave-one-out score of laneCount subjects at a time.  Every lane goes
// through exactly the operations of leaveOneOutScore, in the same order, so
// each subject's score is bit for bit the same; only independent subjects
// share an instruction.  Returns the group's hits, or -1 when a score is
// undefined.
__attribute__((target_clones("avx2", "default"))) int scoreGroup(const GroupPass& pass) {
  const int k = pass.k;
  const double* const inv = pass.inverse;
  Lanes e[maximumPredictors];
  Lanes x[maximumPredictors];
  Lanes dc[maximumPredictors];
  Lanes w[maximumPredictors];
  Lanes b[maximumPredictors][maximumPredictors];
  int hits = 0;
  for (int first = 0; first < pass.memberCount; first += laneCount) {
    for (int i = 0; i < k; ++i) {
      Lanes value;
      std::memcpy(&value, pass.columns[i] + first, sizeof value);
      e[i] = value - pass.mean[i];
      x[i] = value + e[i] / pass.twoA - pass.midpoint[i];
      dc[i] = pass.groupOne ? pass.difference[i] - e[i] / pass.a : pass.difference[i] + e[i] / pass.a;
    }
    // Column i of the inverse with e, then the quadratic form in single precision.
    Lanes q = {};
    for (int i = 0; i < k; ++i) {
      Lanes sum = {};
      for (int j = 0; j < k; ++j) sum = sum + inv[j + variableSlots * i] * e[j];
      q = q + sum * e[i];
    }
    const Lanes qUnrounded = q;
    q = __builtin_convertvector(__builtin_convertvector(q, FloatLanes), Lanes);
    // Row i of the inverse with e.
    for (int i = 0; i < k; ++i) {
      Lanes sum = {};
      for (int j = 0; j < k; ++j) sum = sum + inv[i + variableSlots * j] * e[j];
      w[i] = sum;
    }
    const Lanes den = 1.0 - pass.f * q;
    for (int l = 0; l < laneCount; ++l)
      if (!(den[l] > 0.0)) return -1;
    for (int j = 0; j < k; ++j)
      for (int i = 0; i <= j; ++i) {
        const Lanes v = inv[i + variableSlots * j] + ((w[j] * w[i]) * pass.f) / den;
        b[j][i] = v;
        b[i][j] = v;
      }
    Lanes r = {};
    for (int i = 0; i < k; ++i) {
      Lanes sum = {};
      for (int j = 0; j < k; ++j) sum = sum + b[i][j] * x[j];
      r = r + sum * dc[i];
    }
    const Lanes rWidened = __builtin_convertvector(__builtin_convertvector(r, FloatLanes), Lanes);
    const FloatLanes score = __builtin_convertvector(rWidened * pass.nMinus3 / pass.nMinus2, FloatLanes);
    const int valid = pass.memberCount - first < laneCount ? pass.memberCount - first : laneCount;
    for (int l = 0; l < valid; ++l) {
      const double s = score[l];
      if (s != s) return -1;
      if (pass.groupOne ? s > pass.cut : s <= pass.cut) ++hits;
    }
    if (pass.scores)
      for (int l = 0; l < valid; ++l) pass.scores[pass.storageRow[first + l] - 1] = score[l];
    if (pass.traces)
      for (int l = 0; l < valid; ++l) pass.traces[pass.storageRow[first + l] - 1] = {qUnrounded[l], r[l]};
  }
  return hits;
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

  Vector15 difference = {};
  Vector15 midpoint = {};
  for (int c = 0; c < k; ++c) {
    difference[c] = statistics.meanDifference[variable[c] - 1];
    midpoint[c] = statistics.midpoint[variable[c] - 1];
    for (int l = 0; l < k; ++l)
      at(context.covariance, c + 1, l + 1) = at(statistics.pooledCovariance, variable[c], variable[l]);
  }
  const std::int16_t order = static_cast<std::int16_t>(k);
  if (invertSymmetric(context.covariance, context.inverse, context.eigenvalues, context.work, order, variableSlots) !=
      InversionStatus::ok)
    return Evaluation::leftOut;

  int hits[2] = {};
  for (int g = 0; g < 2; ++g) {
    GroupPass pass;
    pass.k = k;
    for (int c = 0; c < k; ++c) {
      pass.columns[c] = &context.values[variable[c] - 1][context.firstSlot[g]];
      pass.mean[c] = statistics.mean(g + 1, variable[c]);
    }
    pass.memberCount = context.memberCount[g];
    pass.groupOne = g == 0;
    pass.difference = difference;
    pass.midpoint = midpoint;
    pass.inverse = context.inverse;
    const double ng = statistics.groupSizes[g];
    pass.a = ng - 1.0;
    pass.twoA = 2.0 * pass.a;
    pass.f = ng / (pass.a * (context.subjectCount - 2.0));
    pass.nMinus3 = context.subjectCount - 3.0;
    pass.nMinus2 = context.subjectCount - 2.0;
    pass.cut = context.cut;
    pass.storageRow = &context.storageRow[context.firstSlot[g]];
    pass.scores = scores;
    pass.traces = traces;
    hits[g] = scoreGroup(pass);
    if (hits[g] < 0) return Evaluation::leftOut;
  }
  record(17) = static_cast<std::int16_t>(hits[0]);
  record(18) = static_cast<std::int16_t>(hits[1]);
  record(19) = static_cast<std::int16_t>(hits[0] + hits[1]);
  return Evaluation::counted;
}

}  // namespace hitrankr
