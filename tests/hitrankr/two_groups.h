// Small two-group data sets for the search tests: the subject table and the
// group statistics formed by the data reading's own sums, in reading order.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engines/hitrate/leave_one_out.h"
#include "engines/hitrate/matrix.h"
#include "hitrankr/settings.h"
#include "hitrankr/subjects.h"

namespace hitrankr::testing {

struct Subject {
  std::vector<double> values;  // p predictors
  int group;                   // 1 or 2
};

// The list holds the same subjects in the same order as the table and the sums, so results can be
// traced back to the input.
struct TwoGroups {
  RunSettings settings;
  Subjects subjects;
  GroupStatistics statistics;
  std::vector<Subject> list;
};

// Replaces whatever data held before, so one object can serve several data sets. p must be at
// least 1, because the capacity is divided by it, and each subject needs p values and a group of 1
// or 2.
inline void buildTwoGroups(TwoGroups& data, int p, const std::vector<Subject>& list, double cut = 0.0) {
  data.settings = RunSettings{};
  data.settings.predictorCount = static_cast<std::int16_t>(p);
  data.settings.logPriorRatio = cut;
  data.settings.bestTotal = bestCapacity;
  // Rounded down, so that p sizes of this length together never exceed the capacity.
  data.settings.bestPerSize = static_cast<std::int16_t>(bestCapacity / p);
  data.subjects = Subjects(p);
  data.list = list;
  GroupStatistics& s = data.statistics;
  s = GroupStatistics(p);
  for (const Subject& subject : list) {
    // No record is screened out here, so the read count equals the number of subjects.
    ++s.subjectsRead;
    engines::hitrate::addToSums(s, subject.values.data(), subject.group);
    data.subjects.add(subject.values.data(), subject.group);
  }
  engines::hitrate::computeGroupStatistics(s);
}

// n1 + n2 subjects with correlated, overlapping groups, in shuffled order.
inline std::vector<Subject> randomSubjects(int p, int n1, int n2, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<Subject> list;
  for (int g = 1; g <= 2; ++g)
    for (int n = 0; n < (g == 1 ? n1 : n2); ++n) {
      Subject s{std::vector<double>(p), g};
      // One draw shared by all predictors of a subject is what correlates them.
      double common = normal(random);
      // Group one is shifted by 0.4 for the first predictor and 0.8 for the fourth, while the
      // subject's own noise widens by a tenth with each predictor.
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
  engines::hitrate::Evaluation outcome = engines::hitrate::Evaluation::counted;
  int hits[2] = {};
  // One entry per subject in reading order; empty when the covariance could not be inverted.
  std::vector<float> scores;
  std::vector<engines::hitrate::ScoreTrace> traces;
};

// The variables are numbered from 1, and there may be at most maximumOrder of them.
inline Reference evaluateOneByOne(const TwoGroups& data, const std::vector<int>& variables) {
  const GroupStatistics& s = data.statistics;
  const int k = static_cast<int>(variables.size());
  constexpr int ld = engines::hitrate::maximumOrder;
  double sub[ld * ld] = {}, inverse[ld * ld] = {}, work[ld * ld] = {};
  double sv[ld] = {}, d[ld] = {}, mp[ld] = {};
  // Gathers the chosen rows and columns into a leading k by k block, in the order the variables
  // are given; the stride stays ld.
  for (int c = 1; c <= k; ++c) {
    d[c - 1] = s.meanDifference[variables[c - 1] - 1];
    mp[c - 1] = s.midpoint[variables[c - 1] - 1];
    for (int l = 1; l <= k; ++l) engines::hitrate::at(sub, c, l, ld) = s.covariance(variables[c - 1], variables[l - 1]);
  }
  Reference result;
  if (engines::hitrate::invertSymmetric(sub, inverse, sv, work, k, ld) != engines::hitrate::InversionStatus::ok) {
    result.outcome = engines::hitrate::Evaluation::leftOut;
    return result;
  }
  for (int n = 1; n <= s.subjectCount; ++n) {
    const int g = data.subjects.group[static_cast<std::size_t>(n - 1)];
    double x[ld] = {}, m[ld] = {};
    for (int c = 0; c < k; ++c) {
      x[c] = data.subjects.value(n, variables[c]);
      m[c] = s.mean(g, variables[c]);
    }
    engines::hitrate::ScoreTrace trace;
    const float score =
        engines::hitrate::leaveOneOutScore(x, m, s.groupSizes[g - 1], s.subjectCount, g, inverse, ld, d, mp, k, &trace);
    result.scores.push_back(score);
    result.traces.push_back(trace);
    if (std::isnan(score)) result.outcome = engines::hitrate::Evaluation::leftOut;
    // A score equal to the ratio is assigned to group two, so at a ratio of 0 a score of 0 is a
    // hit for group two and a miss for group one. NaN fails both comparisons and is never counted.
    const double widened = score;
    if (g == 1 ? widened > data.settings.logPriorRatio : widened <= data.settings.logPriorRatio) ++result.hits[g - 1];
  }
  return result;
}

}  // namespace hitrankr::testing
