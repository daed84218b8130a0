/*
 * Checks the search over all predictor subsets from its parts up to whole runs. The first tests
 * call the progress formula and the best-subset tables directly, with made-up rows. The later ones
 * build a small two-group data set, adjust its settings, and run the full enumeration with the
 * console captured. They then compare the tables, the count of subsets left out and the
 * percentages read back from the console. The by-size table keeps rows in order of arrival until
 * it is full, and so reveals the order of the search.
 */
#include "hitrankr/enumeration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fmtio/fmtio.h"
#include "tests/harness/in_process.h"
#include "tests/hitrankr/classic_two_groups.h"

namespace hitrankr {
namespace {

using engines::hitrate::BestTables;
using Table = std::vector<SubsetRecord>;

// A made-up row whose tag sits in the first variable slot, so that tags() can tell rows with equal
// totals apart. All hits are put in the first count, which keeps the total consistent with the
// counts.
SubsetRecord withTotal(int total, int tag, int size = 1) {
  SubsetRecord r;
  r.variable[0] = static_cast<std::uint16_t>(tag);  // tells rows apart
  r.size = size;
  r.hits[0] = total;
  r.total = total;
  return r;
}

std::vector<int> totals(const Table& rows) {
  std::vector<int> t;
  for (const SubsetRecord& r : rows) t.push_back(r.total);
  return t;
}

std::vector<int> tags(const Table& rows) {
  std::vector<int> t;
  for (const SubsetRecord& r : rows) t.push_back(r.variable[0]);
  return t;
}

// Only the first `size` entries belong to the subset.
std::vector<int> indices(const SubsetRecord& r) { return std::vector<int>(r.variable, r.variable + r.size); }

TEST(Progress, PercentagesOfThreePredictors) {
  // Percentages are cut, not rounded: the step is 14.2857, so the second record is 28.57 and shows
  // 28.
  const double step = 100.0 / 7;
  std::vector<int> shown;
  for (std::int16_t isub = 1; isub <= 7; ++isub) shown.push_back(progressPercent(isub, step));
  EXPECT_EQ(shown, (std::vector<int>{14, 28, 42, 57, 71, 85, 100}));
}

TEST(Progress, LastPercentageFallsJustShortOfHundredForSomeSizes) {
  for (int p = 1; p <= 14; ++p) {
    const std::int16_t nsub = static_cast<std::int16_t>((1 << p) - 1);
    // The step 100 / nsub is rounded to a double, so multiplying it back can land just under 100
    // and be cut to 99. The listed sizes are where this happens; a different order of arithmetic
    // would change them.
    const bool short99 = p == 5 || p == 6 || (p >= 8 && p <= 12) || p == 14;
    EXPECT_EQ(progressPercent(nsub, 100.0 / nsub), short99 ? 99 : 100) << "p = " << p;
  }
}

TEST(BestTables, CarryingPassDisplacesTheFirstLowerRow) {
  BestTables table;
  int tag = 0;
  // Four offers fill the limit of 4, and the rows stay in order of arrival: the table is not
  // sorted while it is being filled.
  for (int t : {9, 6, 8, 6}) engines::hitrate::offerToOverall(table, withTotal(t, ++tag), 4);
  ASSERT_EQ(totals(table.overall), (std::vector<int>{9, 6, 8, 6}));

  BestTables same = table;
  // A row must be strictly lower to be displaced, so a 6 offered against 9, 6, 8, 6 changes
  // nothing.
  engines::hitrate::offerToOverall(same, withTotal(6, 5), 4);
  EXPECT_EQ(tags(same.overall), (std::vector<int>{1, 2, 3, 4}));

  engines::hitrate::offerToOverall(table, withTotal(7, 5), 4);
  EXPECT_EQ(totals(table.overall), (std::vector<int>{9, 7, 8, 6}));
  // Row 2 (total 6) was carried past row 3 (8) and displaced nothing further:
  // row 4, also 6, is not lower than it, so row 2 was discarded.
  EXPECT_EQ(tags(table.overall), (std::vector<int>{1, 5, 3, 4}));

  // A displaced row moves on to the next row lower than itself.
  BestTables chain;
  tag = 0;
  for (int t : {5, 3, 4}) engines::hitrate::offerToOverall(chain, withTotal(t, ++tag), 3);
  // The 6 takes the place of the 5, the 5 then takes that of the 3, and the 3 finds no lower row
  // after it and is dropped. This gives 6, 5, 4.
  engines::hitrate::offerToOverall(chain, withTotal(6, 4), 3);
  EXPECT_EQ(totals(chain.overall), (std::vector<int>{6, 5, 4}));
  EXPECT_EQ(tags(chain.overall), (std::vector<int>{4, 1, 3}));
}

TEST(BestTables, BySizeTableKeepsEachSizeApart) {
  BestTables table;
  engines::hitrate::offerToBySize(table, withTotal(9, 1, 1), 2);
  engines::hitrate::offerToBySize(table, withTotal(2, 2, 2), 2);
  engines::hitrate::offerToBySize(table, withTotal(6, 3, 1), 2);
  engines::hitrate::offerToBySize(table, withTotal(3, 4, 2), 2);
  // Size 1 is full: a 7 displaces the 6 of size 1, never the lower size-2 rows.
  engines::hitrate::offerToBySize(table, withTotal(7, 5, 1), 2);
  // Rows of different sizes share one list in order of arrival, and the new row takes the slot of
  // the one it displaced.
  EXPECT_EQ(tags(table.bySize), (std::vector<int>{1, 2, 5, 4}));
  EXPECT_EQ(table.sizeCount[0], 2);
  EXPECT_EQ(table.sizeCount[1], 2);
  // Sizes 1 and 2 are full, but the limit holds for each size separately, so the first row of size
  // 3 is appended.
  engines::hitrate::offerToBySize(table, withTotal(1, 6, 3), 2);
  EXPECT_EQ(table.bySize.size(), 5u);
  EXPECT_EQ(table.sizeCount[2], 1);
}

TEST(BestTables, LimitOfZeroKeepsATableEmpty) {
  BestTables tables;
  engines::hitrate::offerToOverall(tables, withTotal(5, 1), 0);
  engines::hitrate::offerToBySize(tables, withTotal(5, 1), 0);
  EXPECT_TRUE(tables.overall.empty());
  EXPECT_TRUE(tables.bySize.empty());
}

TEST(BestTables, SortByTotalIsNotStable) {
  Table rows = {withTotal(5, 'a'), withTotal(5, 'b'), withTotal(7, 'c')};
  // The 7 ends up first and the two 5s come out reversed, b before a. The order of ties is part of
  // the expected result, so a stable sort would fail here.
  engines::hitrate::sortByTotal(rows.data(), 3);
  EXPECT_EQ(tags(rows), (std::vector<int>{'c', 'b', 'a'}));
}

// A whole search inside the test process, the console captured.
struct Search {
  std::unique_ptr<testing::ClassicTwoGroups> data = std::make_unique<testing::ClassicTwoGroups>();
  std::unique_ptr<SearchResult> result = std::make_unique<SearchResult>();
  std::string console;

  // Runs the enumeration on `data` and leaves the tables in `result` and the screen text in
  // `console`. Settings must be adjusted before this call.
  void run() {
    // The console goes to memory; ending the run flushes it.
    harness::InProcess run;
    // endProgram ends the run by design, so true is the expected answer here, unlike in a run that
    // simply returns.
    EXPECT_TRUE(run.run([&] {
      runEnumeration(data->settings, data->statistics, data->subjects, *result);
      fmtio::endProgram(0);
    }));
    EXPECT_EQ(run.exitStatus, 0);
    run.finish();
    console = run.capture.output;
  }
  std::vector<int> percentages() const {
    // The I4 field before each " % COMPLETE.".
    std::vector<int> shown;
    const std::string tail = " % COMPLETE.";
    for (auto at = console.find(tail); at != std::string::npos; at = console.find(tail, at + 1))
      shown.push_back(at >= 4 ? std::stoi(console.substr(at - 4, 4)) : -1);
    return shown;
  }
};

TEST(Enumeration, VisitsEverySubsetInBinaryCountingOrder) {
  Search search;
  testing::buildTwoGroups(*search.data, 3, testing::randomSubjects(3, 10, 12, 8));
  search.data->settings.bestTotal = 10;  // more than the 7 subsets
  search.data->settings.bestPerSize = 93;
  search.run();
  EXPECT_EQ(search.percentages(), (std::vector<int>{14, 28, 42, 57, 71, 85, 100}));
  // Two empty lines, then each record returns to the start of the same line.
  const std::string records =
      "\r\n\r\n"
      "\r  14 % COMPLETE.\r  28 % COMPLETE.\r  42 % COMPLETE.\r  57 % COMPLETE."
      "\r  71 % COMPLETE.\r  85 % COMPLETE.\r 100 % COMPLETE.";
  EXPECT_EQ(search.console.substr(0, records.size()), records);
  const Table& bySize = search.result->bySize;
  ASSERT_EQ(bySize.size(), 7u);
  // The subset number read as bits gives the variables: 3 is binary 011, hence {1, 2}, and 5 is
  // 101, hence {1, 3}. The limit of 93 per size is not reached, so no row is displaced and this
  // order stays visible.
  const std::vector<std::vector<int>> order = {{1}, {2}, {1, 2}, {3}, {1, 3}, {2, 3}, {1, 2, 3}};
  for (int r = 0; r < 7; ++r) EXPECT_EQ(indices(bySize[r]), order[r]) << r;
  EXPECT_EQ(search.result->sizeCount[0], 3);
  EXPECT_EQ(search.result->sizeCount[1], 3);
  EXPECT_EQ(search.result->sizeCount[2], 1);
  // The overall table holds every subset, ordered by total.
  const Table& overall = search.result->overall;
  ASSERT_EQ(overall.size(), 7u);
  for (int r = 1; r < 7; ++r) EXPECT_GE(overall[r - 1].total, overall[r].total);
  EXPECT_EQ(search.result->leftOut.count, 0u);
}

TEST(Enumeration, ForcedVariablesSkipSubsetsButNotTheirProgressRecords) {
  Search search;
  testing::buildTwoGroups(*search.data, 3, testing::randomSubjects(3, 10, 12, 8));
  search.data->settings.forcedCount = 1;
  // Variable 2 is in subsets 2, 3, 6 and 7 of the count, which leaves four rows in that order. The
  // percentages still cover all seven.
  search.data->settings.forcedVariables[0] = 2;
  search.run();
  EXPECT_EQ(search.percentages().size(), 7u);
  const Table& bySize = search.result->bySize;
  ASSERT_EQ(bySize.size(), 4u);
  const std::vector<std::vector<int>> order = {{2}, {1, 2}, {2, 3}, {1, 2, 3}};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(indices(bySize[r]), order[r]) << r;
  EXPECT_EQ(search.result->overall.size(), 4u);
}

TEST(Enumeration, TheBestSubsetsSurviveASmallTable) {
  Search search;
  testing::buildTwoGroups(*search.data, 5, testing::randomSubjects(5, 30, 30, 21));
  search.data->settings.bestTotal = 3;
  search.data->settings.bestPerSize = 2;
  search.run();
  // A table big enough for everything, cut to its first three rows, has the
  // same totals.
  Search everything;
  // Uses the same subjects again, and leaves the table sizes as buildTwoGroups sets them, so that
  // all 2^5 - 1 = 31 subsets are kept.
  testing::buildTwoGroups(*everything.data, 5, search.data->list);
  everything.run();
  const Table& small = search.result->overall;
  const Table& all = everything.result->overall;
  ASSERT_EQ(small.size(), 3u);
  ASSERT_EQ(all.size(), 31u);
  // Only totals are compared, since subsets with equal totals may be kept differently in the small
  // table.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(small[r].total, all[r].total);
  EXPECT_EQ(search.percentages().back(), 99);
  // Each size from 1 to 4 has at least five subsets and is cut to 2; size 5 has just one.
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(search.result->sizeCount[s - 1], s == 5 ? 1 : 2);
}

TEST(Enumeration, SubsetsWithoutHitCountsAreCountedApart) {
  // Variable 2 has no within-group variation: the 4 subsets holding it are
  // left out of both tables, and {2} is the first.
  Search search;
  std::vector<testing::Subject> list = testing::randomSubjects(3, 8, 8, 3);
  for (testing::Subject& s : list) {
    for (double& v : s.values) v = std::round(4 * v);
    // values[1] is variable 2. It is 1 throughout group one and 3 in the other group, so it
    // separates the groups but has zero variance within them.
    s.values[1] = s.group == 1 ? 1.0 : 3.0;
  }
  testing::buildTwoGroups(*search.data, 3, list);
  search.run();
  // These are {2}, {1, 2}, {2, 3} and {1, 2, 3}, which leaves {1}, {3} and {1, 3} for the tables.
  // The subsets left out still get their progress records.
  EXPECT_EQ(search.result->leftOut.count, 4u);
  EXPECT_EQ(indices(search.result->leftOut.first), (std::vector<int>{2}));
  EXPECT_EQ(search.result->overall.size(), 3u);
  EXPECT_EQ(search.result->bySize.size(), 3u);
  EXPECT_EQ(search.percentages().size(), 7u);
}

}  // namespace
}  // namespace hitrankr
