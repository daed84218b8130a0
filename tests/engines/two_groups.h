// Small two-group data sets for the search tests: the subject table and the
// group statistics formed by the data reading's own sums, in reading order.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engines/hitrate/group_statistics.h"
#include "engines/hitrate/leave_one_out.h"
#include "engines/hitrate/matrix.h"

namespace engines::hitrate::testing {

struct Subject {
  std::vector<double> values;  // p predictors
  int group;                   // 1 or 2
};

// One data set in three forms: `subjects`, `statistics` and `list` describe the same records, and
// `subjects` and `list` hold them in the same order, so a subject's number means the same in both.
struct TwoGroups {
  int predictors = 0;
  double cut = 0.0;  // the classification cut-off, ln(prior two / prior one)
  TwoGroupSubjects subjects;
  TwoGroupStatistics statistics;
  std::vector<Subject> list;
};

// Replaces whatever `data` held, since the subject table and the statistics both start afresh for
// `p` predictors. Each subject must have at least `p` values and a group of 1 or 2.
inline void buildTwoGroups(TwoGroups& data, int p, const std::vector<Subject>& list, double cut = 0.0) {
  data.predictors = p;
  data.cut = cut;
  data.subjects = TwoGroupSubjects(p);
  data.list = list;
  TwoGroupStatistics& s = data.statistics;
  s = TwoGroupStatistics(p);
  for (const Subject& subject : list) {
    addToSums(s, subject.values.data(), subject.group);
    data.subjects.add(subject.values.data(), subject.group);
  }
  // Must follow the loop, as it works from the finished sums.
  computeGroupStatistics(s);
}

// n1 + n2 subjects with correlated, overlapping groups, in shuffled order.
inline std::vector<Subject> randomSubjects(int p, int n1, int n2, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<Subject> list;
  for (int g = 1; g <= 2; ++g)
    for (int n = 0; n < (g == 1 ? n1 : n2); ++n) {
      Subject s{std::vector<double>(p), g};
      double common = normal(random);
      for (int i = 0; i < p; ++i)
        s.values[i] = (g == 1 ? 0.4 * std::sqrt(i + 1.0) : 0.0) + 0.5 * common + normal(random) * (1.0 + 0.1 * i);
      list.push_back(s);
    }
  std::shuffle(list.begin(), list.end(), random);
  return list;
}

// The evaluation one subject at a time, straight from its description:
// the reference for the lane-parallel one and for the search.
struct Reference {
  Evaluation outcome = Evaluation::counted;
  int hits[2] = {};
  std::vector<double> scores;
  std::vector<ScoreTrace> traces;
};

inline Reference evaluateOneByOne(const TwoGroups& data, const HitRateData& prepared,
                                  const std::vector<int>& variables) {
  const TwoGroupStatistics& s = data.statistics;
  const int k = static_cast<int>(variables.size());
  constexpr int ld = maximumOrder;
  // The submatrix fills the leading k x k corner of arrays with the fixed stride `ld`, so k must
  // not exceed `maximumOrder`.
  double sub[ld * ld] = {}, inverse[ld * ld] = {}, work[ld * ld] = {};
  double sv[ld] = {};
  for (int c = 1; c <= k; ++c)
    for (int l = 1; l <= k; ++l) at(sub, c, l, ld) = s.covariance(variables[c - 1], variables[l - 1]);
  Reference result;
  // Without an inverse there is nothing to score: the result goes back with no scores or traces
  // and zero hits.
  if (invertSymmetric(sub, inverse, sv, work, k, ld) != InversionStatus::ok) {
    result.outcome = Evaluation::leftOut;
    return result;
  }
  const int p = s.predictorCount;
  std::vector<double> e(p), xm(p), dc(p);
  for (int n = 1; n <= s.subjectCount; ++n) {
    const int g = data.subjects.group[static_cast<std::size_t>(n - 1)];
    // The terms are formed for all p predictors, then the loop below gathers the chosen ones;
    // variable numbers count from 1, hence the - 1.
    subjectTerms(s, data.subjects.values.data() + static_cast<std::size_t>(n - 1) * p, g, e.data(), xm.data(),
                 dc.data());
    double de[ld] = {}, dxm[ld] = {}, ddc[ld] = {};
    for (int c = 0; c < k; ++c) {
      de[c] = e[variables[c] - 1];
      dxm[c] = xm[variables[c] - 1];
      ddc[c] = dc[variables[c] - 1];
    }
    ScoreTrace trace;
    double score =
        leaveOneOutScore(de, dxm, ddc, s.groupSizes[g - 1], s.subjectCount, inverse, ld, k, prepared.precision, &trace);
    // NaN marks a score the shortcut could not give, so the subject is scored by a refit, and only
    // `product` is taken from the refit's trace.
    if (std::isnan(score)) {
      ScoreTrace refitted;
      if (!refitScore(prepared, n, variables.data(), k, &score, &refitted)) result.outcome = Evaluation::leftOut;
      trace.product = refitted.product;
    }
    result.scores.push_back(score);
    result.traces.push_back(trace);
    if (std::isnan(score)) result.outcome = Evaluation::leftOut;
    // A score equal to the cut goes to group 2: with cut 0, a score of 0 is a hit for group 2 and
    // a miss for group 1. NaN fails both comparisons and counts as no hit.
    if (g == 1 ? score > data.cut : score <= data.cut) ++result.hits[g - 1];
  }
  return result;
}

}  // namespace engines::hitrate::testing
