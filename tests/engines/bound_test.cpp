// The branch-and-bound ranking against the all-subsets enumeration: the
// same lists (codes and the bits of the ratios) on random and real data,
// with forced variables, exact ties, singular variables, size ranges and
// any number of threads; the enumeration's own ratio of one subset as the
// search computes it; and, for two groups, the best subsets by the R^2 of
// a regression on a group indicator computed independently.
#include "engines/bound/bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engines/allsubsets/all_subsets.h"
#include "engines/bound/exact_ratio.h"
#include "tests/engines/example_tables.h"
#include "tests/engines/sample_data.h"
#include "tests/harness/allocation_count.h"

namespace {

using engines::allsubsets::Ranking;
using engines::allsubsets::RankingOptions;
using engines::bound::BoundStatistics;
using engines::sscp::SscpMatrices;

using sample::expectSameLists;

// --- Data -----------------------------------------------------------------

// Random groups of these sizes, values about 10 with a shared component.
SscpMatrices randomData(unsigned seed, int p, const std::vector<int>& sizes) {
  return sample::matricesOf(sample::groupedData(seed, p, sizes, 10.0f), p);
}

const example::Table& breastCancer() {
  static const example::Table table = example::read("wdbc.csv");
  return table;
}

const example::Table& wine() {
  static const example::Table table = example::read("wine.csv");
  return table;
}

// Random groups with copies of variable 2 as variables 5 and 9 (equal
// ratios for sets that differ only in which copy they hold).
SscpMatrices copiesOfAVariable() {
  const int p = 12;
  sample::Groups groups = sample::groupedData(21, p, {25, 30, 28}, 10.0f);
  for (auto& group : groups)
    for (auto& x : group) x[4] = x[8] = x[1];
  return sample::matricesOf(groups, p);
}

// W exactly half of T: every subset of a size has the same ratio, 2^-size,
// and the lists are the smallest codes of each size.
SscpMatrices withinProportionalToTotal() {
  SscpMatrices m = randomData(4, 11, {30, 30, 30});
  for (std::size_t k = 0; k < m.within.values.size(); ++k) m.within.values[k] = m.total.values[k] / 2;
  std::fill(m.constantWithinGroups.begin(), m.constantWithinGroups.end(), 0);
  return m;
}

// The exact dependencies of sample::dependentGroups, and variable 13
// constant throughout.
SscpMatrices constantAndCollinear() {
  const int p = 14;
  sample::Groups groups = sample::dependentGroups(p);
  for (auto& group : groups)
    for (auto& x : group) x[12] = 7.5f;
  return sample::matricesOf(groups, p);
}

// Variables that are nearly copies of one another.
SscpMatrices nearlyCollinear() { return sample::matricesOf(sample::nearCopies(10, {40, 40, 40}), 10); }

// --- The enumeration's ratio of one subset ----------------------------------

TEST(ExactRatio, GivesTheEnumerationsRatioOfEverySubsetToTheBit) {
  struct Data {
    const char* name;
    SscpMatrices matrices;
    std::uint64_t forced;
    double tolerance;
  };
  const std::vector<Data> cases = {
      {"random", randomData(12, 10, {20, 25, 22}), 0, 1e-6},
      {"random, forced", randomData(13, 10, {20, 25, 22}), 0b0100100000, 1e-6},
      {"dependent", constantAndCollinear(), 0, 1e-10},
      {"dependent, default tolerance", constantAndCollinear(), 0b10, 1e-6},
      {"nearly collinear", nearlyCollinear(), 0, 1e-10},
  };
  for (const Data& data : cases) {
    SCOPED_TRACE(data.name);
    RankingOptions options;
    options.forced = data.forced;
    options.dependenceTolerance = data.tolerance;
    engines::bound::ExactRatio exact(data.matrices, options);
    const int p = data.matrices.within.order;
    std::mt19937_64 random(5);
    int singular = 0;
    for (std::uint64_t code = 1; code < (std::uint64_t{1} << p); ++code) {
      if ((code & data.forced) != data.forced) continue;
      const std::optional<double> expected = engines::allsubsets::subsetRatio<double>(data.matrices, options, code);
      const engines::bound::ExactOutcome outcome = exact.evaluate(code);
      ASSERT_EQ(expected.has_value(), outcome.ratio.has_value()) << code;
      if (expected) {
        EXPECT_EQ(std::memcmp(&*expected, &*outcome.ratio, sizeof(double)), 0) << code;
      }
      if (!outcome.clearlySingular) continue;
      ++singular;
      // Clearly singular: every superset is singular too (a few of them,
      // drawn at random).
      const std::uint64_t others = ((std::uint64_t{1} << p) - 1) & ~code;
      for (int draw = 0; draw < 6; ++draw) {
        const std::uint64_t more = others & random();
        EXPECT_FALSE(engines::allsubsets::subsetRatio<double>(data.matrices, options, code | more).has_value())
            << code << " + " << more;
      }
    }
    if (std::string(data.name).starts_with("dependent")) {
      EXPECT_GT(singular, 0);
    }
  }
}

// --- The lists of the enumeration -------------------------------------------

struct ListCase {
  const char* name;
  std::function<SscpMatrices()> data;
  int bestPerSize = 10;
  std::uint64_t forced = 0;
  int minSize = 1;
  int maxSize = 0;
  double tolerance = 1e-6;
  bool nothingToList = false;
};

std::vector<ListCase> listCases() {
  return {
      {"two groups",
       [] {
         return randomData(1, 16, {40, 45});
       }},
      {"three groups, forced 4 and 12",
       [] {
         return randomData(2, 18, {30, 35, 40});
       },
       10, 0b100000001000},
      {"ten groups",
       [] {
         return randomData(3, 14, {9, 12, 10, 15, 11, 8, 13, 10, 12, 14});
       }},
      {"breast cancer, 22 variables", [] { return example::matrices(breastCancer(), example::firstColumns(22)); }},
      {"breast cancer, 22 variables, the best of each size",
       [] { return example::matrices(breastCancer(), example::firstColumns(22)); }, 1},
      {"breast cancer, all 30 variables, sizes up to 5",
       [] { return example::matrices(breastCancer(), example::firstColumns(30)); }, 10, 0, 1, 5},
      {"breast cancer, variables 9..30, forced 28, sizes 4..12",
       [] {
         std::vector<int> columns;
         for (int j = 8; j < 30; ++j) columns.push_back(j);
         return example::matrices(breastCancer(), columns);
       },
       10, std::uint64_t{1} << 19, 4, 12},
      {"wine, sizes 3..8", [] { return example::matrices(wine(), example::firstColumns(13)); }, 10, 0, 3, 8},
      {"wine, forced 1 and 13, the best of each size",
       [] { return example::matrices(wine(), example::firstColumns(13)); }, 1, 0b1000000000001},
      {"copies of a variable", copiesOfAVariable},
      {"copies of a variable, one forced", copiesOfAVariable, 10, 0b10},
      {"W proportional to T", withinProportionalToTotal},
      {"W proportional to T, forced 3, sizes 2..6", withinProportionalToTotal, 7, 0b100, 2, 6},
      {"a constant and collinear variables", constantAndCollinear, 10, 0, 1, 0, 1e-10},
      {"a constant and collinear variables, default tolerance", constantAndCollinear},
      {"a constant and collinear variables, 6 forced", constantAndCollinear, 5, 0b100000, 1, 0, 1e-10},
      {"a forced constant", constantAndCollinear, 10, std::uint64_t{1} << 12, 1, 0, 1e-6, true},
      {"nearly collinear variables", nearlyCollinear, 10, 0, 1, 0, 1e-10},
      {"more variables forced than the largest size",
       [] {
         return randomData(5, 9, {20, 20});
       },
       10, 0b111, 1, 2, 1e-6, true},
  };
}

TEST(RankByBound, ListsWhatTheEnumerationLists) {
  for (const ListCase& c : listCases()) {
    const SscpMatrices m = c.data();
    RankingOptions options;
    options.bestPerSize = c.bestPerSize;
    options.forced = c.forced;
    options.minSize = c.minSize;
    options.maxSize = c.maxSize;
    options.dependenceTolerance = c.tolerance;
    options.threads = 8;
    const Ranking<double> expected = engines::allsubsets::rankAllSubsets<double>(m, options);
    std::size_t listed = 0;
    for (const auto& list : expected.bySize) listed += list.size();
    for (int threads : {1, 4}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " thread(s)");
      options.threads = threads;
      expectSameLists(expected, engines::bound::rankByBound(m, options));
    }
    EXPECT_EQ(listed == 0, c.nothingToList) << c.name;
  }
}

TEST(RankByBound, NamesTheVariablesItLeavesOut) {
  // Variable 9 is constant within groups and 13 throughout: each alone is
  // singular, and so is every set that holds it.  Variable 11, a copy of 6,
  // is singular only with it.
  const SscpMatrices m = constantAndCollinear();
  RankingOptions options;
  Ranking<double> ranking = engines::bound::rankByBound(m, options);
  ASSERT_EQ(ranking.dependentSets.size(), 2u);
  EXPECT_EQ(ranking.dependentSets[0].code, std::uint64_t{1} << 8);
  EXPECT_FALSE(ranking.dependentSets[0].inTotalToo);
  EXPECT_EQ(ranking.dependentSets[1].code, std::uint64_t{1} << 12);
  EXPECT_TRUE(ranking.dependentSets[1].inTotalToo);
  // With variable 6 forced, its copy goes too.
  options.forced = std::uint64_t{1} << 5;
  options.dependentSetCapacity = 2;
  ranking = engines::bound::rankByBound(m, options);
  ASSERT_EQ(ranking.dependentSets.size(), 2u);
  EXPECT_EQ(ranking.dependentSets[0].code, options.forced | std::uint64_t{1} << 8);
  EXPECT_EQ(ranking.dependentSets[1].code, options.forced | std::uint64_t{1} << 10);
  EXPECT_TRUE(ranking.moreDependentSets);
}

TEST(RankByBound, ThirtyVariablesOnAnyNumberOfThreads) {
  const SscpMatrices m = example::matrices(breastCancer(), example::firstColumns(30));
  RankingOptions options;
  BoundStatistics statistics;
  const Ranking<double> one = engines::bound::rankByBound(m, options, {}, &statistics);
  // A small part of the 2^30 subsets is looked at.
  EXPECT_LT(statistics.visited, std::uint64_t{1} << 20);
  EXPECT_EQ(one.visited, statistics.visited);
  for (int threads : {3, 15}) {
    SCOPED_TRACE(threads);
    options.threads = threads;
    expectSameLists(one, engines::bound::rankByBound(m, options));
  }
  for (int s = 1; s <= 30; ++s) {
    const auto& list = one.bySize[static_cast<std::size_t>(s - 1)];
    ASSERT_EQ(list.size(), s == 30 ? 1u : 10u) << s;
    for (const auto& e : list) {
      EXPECT_EQ(std::popcount(e.code), s);
      EXPECT_EQ(engines::allsubsets::subsetRatio<double>(m, options, e.code), e.u);
    }
  }
}

TEST(RankByBound, NodesAllocateNothing) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
  // On one thread, the same allocations for the best subset of each size
  // as for the ten best, which opens thousands of nodes more.
  const SscpMatrices m = example::matrices(breastCancer(), example::firstColumns(30));
  long counted[2];
  std::uint64_t nodes[2];
  for (int best : {1, 10}) {
    RankingOptions options;
    options.bestPerSize = best;
    BoundStatistics statistics;
    const long before = allocation_count::sinceStart();
    const Ranking<double> ranking = engines::bound::rankByBound(m, options, {}, &statistics);
    counted[best == 1 ? 0 : 1] = allocation_count::sinceStart() - before;
    nodes[best == 1 ? 0 : 1] = statistics.nodes;
  }
  ASSERT_GT(counted[0], 0) << "allocations are counted";
  EXPECT_GT(nodes[1], nodes[0] + 1000);
  EXPECT_EQ(counted[0], counted[1]);
}

TEST(RankByBound, SixtyFourVariables) {
  // Codes use every bit; variable 64 is forced.  The lists of sizes 2..4
  // against every subset of those sizes.
  const int p = 64;
  const SscpMatrices m = randomData(6, p, {40, 50, 45});
  RankingOptions options;
  options.bestPerSize = 5;
  options.maxSize = 4;
  options.forced = std::uint64_t{1} << 63;
  options.threads = 4;
  const Ranking<double> ranking = engines::bound::rankByBound(m, options);
  engines::bound::ExactRatio exact(m, options);
  std::vector<std::vector<std::pair<double, std::uint64_t>>> all(5);
  auto add = [&](std::uint64_t code) { all[std::popcount(code)].push_back({*exact.evaluate(code).ratio, code}); };
  add(options.forced);
  for (int a = 0; a < 63; ++a) {
    const std::uint64_t withA = options.forced | std::uint64_t{1} << a;
    add(withA);
    for (int b = a + 1; b < 63; ++b) {
      add(withA | std::uint64_t{1} << b);
      for (int c = b + 1; c < 63; ++c) add(withA | std::uint64_t{1} << b | std::uint64_t{1} << c);
    }
  }
  for (int s = 1; s <= p; ++s) {
    const auto& list = ranking.bySize[static_cast<std::size_t>(s - 1)];
    if (s > 4) {
      EXPECT_TRUE(list.empty());
      continue;
    }
    auto& candidates = all[static_cast<std::size_t>(s)];
    std::sort(candidates.begin(), candidates.end());
    ASSERT_EQ(list.size(), std::min<std::size_t>(5, candidates.size())) << s;
    for (std::size_t j = 0; j < list.size(); ++j) {
      EXPECT_EQ(list[j].code, candidates[j].second) << s << " " << j;
      EXPECT_EQ(list[j].u, candidates[j].first);
    }
    EXPECT_EQ(engines::allsubsets::subsetRatio<double>(m, options, list[0].code), list[0].u);
  }
}

// --- Two groups: lambda is 1 - R^2 of the regression on a group indicator ----

TEST(RankByBound, TwoGroupsRankByTheRSquaredOfARegressionOnTheGroupIndicator) {
  std::ifstream fixture(std::string(PREDSEL_SOURCE_DIR) + "/tests/engines/fixtures/two_group_r2.txt");
  ASSERT_TRUE(fixture);
  RankingOptions options;
  options.bestPerSize = 3;
  const Ranking<double> ranking =
      engines::bound::rankByBound(example::matrices(breastCancer(), example::firstColumns(12)), options);
  int rows = 0;
  for (std::string line; std::getline(fixture, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    int size = 0;
    std::size_t rank = 0;
    std::uint64_t code = 0;
    double r2 = 0;
    row >> size >> rank >> code >> r2;
    SCOPED_TRACE(line);
    const auto& list = ranking.bySize[static_cast<std::size_t>(size - 1)];
    ASSERT_LT(rank - 1, list.size());
    EXPECT_EQ(list[rank - 1].code, code);
    EXPECT_NEAR(1.0 - list[rank - 1].u, r2, 1e-12);
    ++rows;
  }
  EXPECT_EQ(rows, 34);
}

}  // namespace
