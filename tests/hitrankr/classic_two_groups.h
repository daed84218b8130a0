// The small two-group data sets of the engine tests as the classic program
// holds them after its dialogue and data reading: the run's settings (the
// table sizes of a full run), the statistics with the count of records
// read, and the subjects.
#pragma once

#include <cstdint>
#include <vector>

#include "hitrankr/settings.h"
#include "hitrankr/subjects.h"
#include "tests/engines/two_groups.h"

namespace hitrankr::testing {

using engines::hitrate::testing::randomSubjects;
using engines::hitrate::testing::Subject;

struct ClassicTwoGroups {
  RunSettings settings;
  GroupStatistics statistics;
  Subjects subjects;
  std::vector<Subject> list;
};

inline void buildTwoGroups(ClassicTwoGroups& data, int p, const std::vector<Subject>& list, double cut = 0.0) {
  engines::hitrate::testing::TwoGroups groups;
  engines::hitrate::testing::buildTwoGroups(groups, p, list, cut);
  data.settings = RunSettings{};
  data.settings.predictorCount = static_cast<std::int16_t>(p);
  data.settings.logPriorRatio = cut;
  data.settings.bestTotal = bestCapacity;
  data.settings.bestPerSize = static_cast<std::int16_t>(bestCapacity / p);
  data.statistics = GroupStatistics(p);
  static_cast<engines::hitrate::TwoGroupStatistics&>(data.statistics) = groups.statistics;
  data.statistics.subjectsRead = static_cast<std::int32_t>(list.size());
  data.subjects = groups.subjects;
  data.list = list;
}

}  // namespace hitrankr::testing
