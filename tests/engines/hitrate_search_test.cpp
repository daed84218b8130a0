// The engine's search beyond the classic program: the subset sequence
// (binary counting order, forced variables, a largest size, any number of
// variables), the same tables on any number of threads or shares, and
// sizes past the classic limits.
#include "engines/hitrate/hitrate_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/engines/two_groups.h"

namespace engines::hitrate {
namespace {

std::vector<std::vector<int>> allOf(SubsetSequence sequence) {
  std::vector<std::vector<int>> all;
  std::vector<int> v;
  while (sequence.next(v)) all.push_back(v);
  return all;
}

struct SequenceCase {
  int p;
  std::vector<int> forced;
  int maxSize;
};

TEST(SubsetSequence, BinaryCountingOrderKeptToForcedVariablesAndSize) {
  const SequenceCase cases[] = {
      {1, {}, 0},     {3, {}, 0}, {3, {2}, 0}, {6, {}, 2},        {6, {2, 5}, 4},
      {7, {3, 3}, 0}, {8, {}, 1}, {5, {1}, 1}, {9, {1, 4, 9}, 5}, {10, {}, 10},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "p " << c.p << ", max " << c.maxSize << ", forced " << c.forced.size());
    std::uint32_t forcedCode = 0;
    for (int f : c.forced) forcedCode |= 1u << (f - 1);
    const int most = c.maxSize == 0 ? c.p : c.maxSize;
    std::vector<std::vector<int>> expected;
    for (std::uint32_t code = forcedCode == 0 ? 1 : 0; code < (1u << c.p); ++code) {
      if ((code & forcedCode) != forcedCode || std::popcount(code) > most) continue;
      std::vector<int> v;
      for (int i = 1; i <= c.p; ++i)
        if (code >> (i - 1) & 1) v.push_back(i);
      expected.push_back(v);
    }
    const SubsetSequence sequence(c.p, c.forced, c.maxSize);
    EXPECT_EQ(allOf(sequence), expected);
    EXPECT_EQ(sequence.count(), expected.size());
  }
}

TEST(SubsetSequence, ManyVariablesWithASmallLargestSize) {
  // 100 variables, subsets of at most two: 100 + 4950, in binary counting
  // order ({1}, {2}, {1,2}, {3}, {1,3}, {2,3}, {4}, ...), up to {99,100}.
  const SubsetSequence sequence(100, {}, 2);
  EXPECT_EQ(sequence.count(), 5050u);
  const auto all = allOf(sequence);
  ASSERT_EQ(all.size(), 5050u);
  EXPECT_EQ(all[0], (std::vector<int>{1}));
  EXPECT_EQ(all[5], (std::vector<int>{2, 3}));
  EXPECT_EQ(all[6], (std::vector<int>{4}));
  EXPECT_EQ(all.back(), (std::vector<int>{99, 100}));
  // 40 variables, all subsets: more than fits in 32 bits, counted exactly.
  EXPECT_EQ(SubsetSequence(40, {}, 0).count(), (std::uint64_t{1} << 40) - 1);
}

void expectSameTables(const BestTables& a, const BestTables& b) {
  const auto same = [](const std::vector<SubsetRecord>& x, const std::vector<SubsetRecord>& y) {
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t r = 0; r < x.size(); ++r) {
      EXPECT_EQ(std::vector<int>(x[r].variable, x[r].variable + x[r].size),
                std::vector<int>(y[r].variable, y[r].variable + y[r].size))
          << "row " << r;
      EXPECT_EQ(x[r].hits[0], y[r].hits[0]) << "row " << r;
      EXPECT_EQ(x[r].hits[1], y[r].hits[1]) << "row " << r;
    }
  };
  same(a.overall, b.overall);
  same(a.bySize, b.bySize);
  EXPECT_EQ(a.sizeCount, b.sizeCount);
  EXPECT_EQ(a.leftOut.count, b.leftOut.count);
}

TEST(HitRateSearch, AnyNumberOfThreadsOrSharesGivesTheTablesOfOne) {
  // Ties in the totals are frequent with 30 subjects: the tables' order then
  // depends on the order the subsets were offered in, which must not move.
  const int p = 9;
  auto data = std::make_unique<testing::TwoGroups>();
  std::vector<testing::Subject> list = testing::randomSubjects(p, 14, 16, 4);
  for (testing::Subject& s : list) s.values[6] = s.values[2] + s.values[3];  // some subsets left out
  testing::buildTwoGroups(*data, p, list);
  auto prepared = std::make_unique<HitRateData>();
  prepareHitRate(*prepared, data->statistics, data->subjects, 0.0);
  HitRateSearchOptions options;
  options.bestTotal = 40;
  options.bestPerSize = 7;
  options.forced = {5};
  const BestTables one = runHitRateSearch(*prepared, options);
  EXPECT_GT(one.leftOut.count, 0u);
  for (int threads : {2, 4, 7}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    options.threads = threads;
    expectSameTables(one, runHitRateSearch(*prepared, options));
  }
  // Three processes' shares of each round, merged by one of them.
  options.threads = 2;
  HitRateSearch merger(*prepared, options);
  std::vector<std::unique_ptr<HitRateSearch>> shares;
  for (int s = 0; s < 3; ++s) shares.push_back(std::make_unique<HitRateSearch>(*prepared, options));
  engines::workshare::TaskPool pool(2);
  std::vector<RoundEntry> merged, part;
  for (;;) {
    const std::size_t count = merger.nextRound(merged, 100);
    if (count == 0) break;
    for (int s = 0; s < 3; ++s) {
      ASSERT_EQ(shares[s]->nextRound(part, 100), count);
      shares[s]->evaluate(part, count, pool, s, 3);
      for (std::size_t k = 0; k < count; ++k)
        if ((k / HitRateSearch::chunkSize) % 3 == static_cast<std::size_t>(s)) merged[k] = part[k];
    }
    merger.merge(merged, count);
  }
  expectSameTables(one, merger.finish());
}

TEST(HitRateSearch, PastTheClassicLimitsOfVariablesAndSubjects) {
  // 18 predictors and 1500 subjects, subsets of at most three: every hit
  // count is the one subject-at-a-time reference gives.
  const int p = 18;
  auto data = std::make_unique<testing::TwoGroups>();
  testing::buildTwoGroups(*data, p, testing::randomSubjects(p, 700, 800, 12));
  auto prepared = std::make_unique<HitRateData>();
  prepareHitRate(*prepared, data->statistics, data->subjects, 0.0);
  HitRateSearchOptions options;
  options.bestTotal = 1000;
  options.bestPerSize = 1000;
  options.maxSize = 3;
  options.threads = 3;
  const BestTables tables = runHitRateSearch(*prepared, options);
  ASSERT_EQ(tables.overall.size(), 18u + 153u + 816u);
  EXPECT_EQ(tables.sizeCount, (std::vector<int>{18, 153, 816}));
  for (std::size_t r = 0; r < tables.overall.size(); r += 37) {
    const SubsetRecord& row = tables.overall[r];
    const testing::Reference reference =
        testing::evaluateOneByOne(*data, *prepared, std::vector<int>(row.variable, row.variable + row.size));
    EXPECT_EQ(reference.outcome, Evaluation::counted);
    EXPECT_EQ(row.hits[0], reference.hits[0]);
    EXPECT_EQ(row.hits[1], reference.hits[1]);
    EXPECT_LE(row.hits[0], 700);
    EXPECT_LE(row.hits[1], 800);
    if (r > 0) {
      EXPECT_LE(row.total, tables.overall[r - 1].total);
    }
  }
}

}  // namespace
}  // namespace engines::hitrate
