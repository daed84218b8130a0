// Small two-group data sets for the search tests: the subject table and the
// group statistics formed by the data reading's own sums, in reading order.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "hitrankr/settings.h"
#include "hitrankr/subjects.h"

namespace hitrankr::testing {

struct Subject {
  std::vector<double> values;  // p predictors
  int group;                   // 1 or 2
};

struct TwoGroups {
  RunSettings settings;
  Subjects subjects;
  GroupStatistics statistics;
  std::vector<Subject> list;
};

inline void buildTwoGroups(TwoGroups& data, int p, const std::vector<Subject>& list, double cut = 0.0) {
  data.settings = RunSettings{};
  data.settings.predictorCount = static_cast<std::int16_t>(p);
  data.settings.logPriorRatio = cut;
  data.settings.bestTotal = bestCapacity;
  data.settings.bestPerSize = static_cast<std::int16_t>(bestCapacity / p);
  data.subjects = Subjects(p);
  data.list = list;
  GroupStatistics& s = data.statistics;
  s = GroupStatistics(p);
  for (const Subject& subject : list) {
    ++s.subjectsRead;
    engine::addToSums(s, subject.values.data(), subject.group);
    data.subjects.add(subject.values.data(), subject.group);
  }
  engine::computeGroupStatistics(s);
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

}  // namespace hitrankr::testing
