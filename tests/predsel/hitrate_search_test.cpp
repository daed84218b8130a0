// The hit-rate search as a computation, as a binding or a cross-validation
// calls it: a fold's records taken from the data in memory give the tables
// of the same records read on their own.
#include "predsel/commands/hitrate_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "predsel/input/delimited_text.h"

namespace predsel {
namespace {

GroupedData grouped(const std::string& text) {
  return groupData(parseDelimitedText(text, "d.csv"), {.groupColumn = "g", .groups = {"a", "b", "c"}});
}

TEST(HitRateSearch, AFoldsRecordsGiveTheTablesOfThoseRecordsReadAlone) {
  // Three groups of small whole numbers, with ties; the fold leaves out
  // every fourth record.
  std::string all = "x,y,z,g\n", fold = all;
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < 30; ++i) {
    const std::string line = std::to_string((i * 7) % 11) + "," + std::to_string((i * 5) % 13 + i % 3) + "," +
                             std::to_string((i * i) % 17) + "," + std::string(1, static_cast<char>('a' + i % 3)) + "\n";
    all += line;
    if (i % 4 == 0) continue;
    fold += line;
  }
  const GroupedData data = grouped(all);
  for (std::size_t i = 0; i < data.recordCount(); ++i)
    if (i % 4 != 0) rows.push_back(i);
  HitRateSettings settings;
  settings.best = 7;
  settings.bestPerSize = 3;
  const std::optional<HitRateResult> part = searchHitRates(recordsOf(data, rows), settings);
  const std::optional<HitRateResult> alone = searchHitRates(grouped(fold), settings);
  ASSERT_TRUE(part && alone);
  EXPECT_EQ(part->subjects, 22u);
  EXPECT_EQ(part->groupSizes, alone->groupSizes);
  EXPECT_EQ(part->priors, alone->priors);
  ASSERT_EQ(part->overall.size(), alone->overall.size());
  for (std::size_t k = 0; k < part->overall.size(); ++k) {
    EXPECT_EQ(part->overall[k].variables, alone->overall[k].variables);
    EXPECT_EQ(part->overall[k].hits, alone->overall[k].hits);
  }
  EXPECT_EQ(part->bySize.size(), alone->bySize.size());
}

}  // namespace
}  // namespace predsel
