// The hit-rate search over G groups as a search: the subset tree's shares
// hold every subset once, the tables rank in one total order, any number
// of threads, processes or vector widths gives the same bits, two groups
// give today's two-group engine's subsets and counts, singular subtrees
// are left out whole, and faults of the data are errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "engines/hitrate/group_statistics.h"
#include "engines/hitrate/hitrate_search.h"
#include "engines/hitrate/leave_one_out.h"
#include "engines/hitrate_groups/best_rows.h"
#include "engines/hitrate_groups/group_search.h"
#include "engines/hitrate_groups/subset_tree.h"
#include "tests/engines/example_tables.h"
#include "tests/engines/hitrate_groups_data.h"

namespace engines::hitrate_groups {
namespace {

using hitrate_groups_testing::Data;
using hitrate_groups_testing::randomData;

SearchOptions everyRow(SearchOptions options = {}) {
  options.bestTotal = 1 << 20;
  options.bestPerSize = 1 << 20;
  return options;
}

std::uint64_t codeOf(const std::vector<int>& variables) {
  std::uint64_t code = 0;
  for (int v : variables) code |= std::uint64_t{1} << (v - 1);
  return code;
}

// The subsets of a share, as the walk visits them.
void collect(const VariableOrder& order, std::vector<int>& positions, int v, std::vector<std::uint64_t>& codes) {
  positions.push_back(v);
  std::vector<int> variables;
  for (int w : positions) variables.push_back(order.variable[static_cast<std::size_t>(w)]);
  codes.push_back(codeOf(variables));
  if (static_cast<int>(positions.size()) < order.depthLimit)
    for (int w = v + 1; w < order.positions(); ++w) collect(order, positions, w, codes);
  positions.pop_back();
}

struct TreeCase {
  int p;
  std::vector<int> forced;
  int maxSize;
};

TEST(SubsetTree, TheSharesHoldEverySubsetOnceWhateverTheForcedVariablesAndSize) {
  const TreeCase cases[] = {{1, {}, 0},      {4, {}, 0},     {10, {}, 0},     {13, {}, 0},
                            {12, {3}, 0},    {12, {}, 3},    {14, {2, 9}, 5}, {9, {1, 4, 9}, 3},
                            {11, {5, 5}, 1}, {6, {1, 2}, 2}, {16, {}, 16}};
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "p " << c.p << ", " << c.forced.size() << " forced, at most " << c.maxSize);
    const SubsetTree tree = buildSubsetTree(c.p, c.forced, c.maxSize);
    std::vector<std::uint64_t> codes;
    for (const Share& share : tree.shares) {
      EXPECT_LE(share.subsets, tree.shareSize + 1);
      std::vector<int> positions;
      for (int w = 0; w < tree.order.forced; ++w) positions.push_back(w);
      for (int w : share.path) positions.push_back(w);
      const std::size_t before = codes.size();
      if (share.includesRoot) {
        std::vector<int> variables;
        for (int w : positions) variables.push_back(tree.order.variable[static_cast<std::size_t>(w)]);
        codes.push_back(codeOf(variables));
      }
      for (int v = share.firstChild; v <= share.lastChild; ++v) collect(tree.order, positions, v, codes);
      EXPECT_EQ(codes.size() - before, share.subsets);
    }
    std::uint64_t forced = 0;
    for (int f : c.forced) forced |= std::uint64_t{1} << (f - 1);
    const int most = c.maxSize == 0 ? c.p : c.maxSize;
    std::vector<std::uint64_t> expected;
    for (std::uint64_t code = forced == 0 ? 1 : 0; code < (std::uint64_t{1} << c.p); ++code)
      if ((code & forced) == forced && std::popcount(code) <= most) expected.push_back(code);
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(tree.subsets, expected.size());
    EXPECT_EQ(tree.subsets, engines::hitrate::SubsetSequence(c.p, c.forced, c.maxSize).count());
  }
}

TEST(BestRows, RankByTotalThenSizeThenBinaryCountingWhateverTheOrderOffered) {
  // Ranked: 9 hits; 7 with two variables, {1,3} before {2,3} before {1,4}
  // ({1,4}'s 4 is the largest difference); 7 with three; 5.
  const std::vector<SubsetHits> ranked = {
      {{2}, {5, 4}, 9},       {{1, 3}, {3, 4}, 7},    {{2, 3}, {4, 3}, 7}, {{1, 4}, {7, 0}, 7},
      {{1, 2, 3}, {3, 4}, 7}, {{1, 2, 4}, {2, 5}, 7}, {{3}, {1, 4}, 5},
  };
  std::mt19937 random(3);
  for (int limit : {7, 4, 1}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<SubsetHits> offered = ranked;
      std::shuffle(offered.begin(), offered.end(), random);
      BestRows rows(limit, 3, 2);
      for (const SubsetHits& row : offered) rows.offer(row);
      const std::vector<SubsetHits> kept = rows.ranked();
      ASSERT_EQ(kept.size(), static_cast<std::size_t>(limit));
      for (int r = 0; r < limit; ++r) {
        EXPECT_EQ(kept[static_cast<std::size_t>(r)].variables, ranked[static_cast<std::size_t>(r)].variables);
        EXPECT_EQ(kept[static_cast<std::size_t>(r)].hits, ranked[static_cast<std::size_t>(r)].hits);
      }
    }
  }
  EXPECT_TRUE(BestRows(0, 3, 2).ranked().empty());
}

void expectSameTables(const GroupHitRateTables& a, const GroupHitRateTables& b) {
  const auto same = [](const std::vector<SubsetHits>& x, const std::vector<SubsetHits>& y) {
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t r = 0; r < x.size(); ++r) {
      EXPECT_EQ(x[r].variables, y[r].variables) << "row " << r;
      EXPECT_EQ(x[r].hits, y[r].hits) << "row " << r;
    }
  };
  same(a.overall, b.overall);
  ASSERT_EQ(a.bySize.size(), b.bySize.size());
  for (std::size_t s = 0; s < a.bySize.size(); ++s) same(a.bySize[s], b.bySize[s]);
  EXPECT_EQ(a.leftOut.count, b.leftOut.count);
  EXPECT_EQ(a.leftOut.first, b.leftOut.first);
  EXPECT_EQ(a.evaluated, b.evaluated);
}

TEST(GroupHitRateSearch, AnyThreadsProcessesOrVectorWidthGiveTheTablesOfOne) {
  // 60 subjects in three groups: many subsets tie on their totals, and
  // variable 9 is the sum of 2 and 5, so some subtrees are left out.
  Data d = randomData(12, {22, 18, 20}, 61, 0.5);
  for (int i = 0; i < d.n; ++i) d.at(i, 8) = d.at(i, 1) + d.at(i, 4);
  SearchOptions options;
  options.bestTotal = 40;
  options.bestPerSize = 6;
  options.forced = {4};
  const GroupHitRateTables one = runGroupHitRateSearch(d.view(), options);
  EXPECT_GT(one.leftOut.count, 0u);
  for (int threads : {2, 15}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    options.threads = threads;
    expectSameTables(one, runGroupHitRateSearch(d.view(), options));
  }
  for (int lanes : {2, 4, 8}) {
    SCOPED_TRACE(::testing::Message() << lanes << " lanes");
    options.vectorLanes = lanes;
    expectSameTables(one, runGroupHitRateSearch(d.view(), options));
  }
  // Three processes, each taking every third share on two threads, their
  // tables merged row by row as a process would receive them.
  options.threads = 2;
  const GroupHitRateSearch search(d.view(), options);
  ASSERT_GT(search.shareCount(), 3u);
  SearchTables merged = search.emptyTables();
  for (std::size_t process = 0; process < 3; ++process) {
    const SearchTables part = search.evaluateShares(process, 3);
    for (const SubsetHits& row : part.overall()) merged.offerOverall(row);
    for (const auto& size : part.bySize())
      for (const SubsetHits& row : size) merged.offerBySize(row);
    merged.leaveOut(part.leftOut().count, part.leftOut().first.data(), static_cast<int>(part.leftOut().first.size()));
    merged.addCounted(part.counted());
  }
  expectSameTables(one, search.finish(merged));
}

// Today's two-group engine on the same data: statistics from its sums in
// the order of the subjects, groups 0 and 1 as its one and two.
struct TwoGroupEngine {
  engines::hitrate::TwoGroupStatistics statistics;
  engines::hitrate::TwoGroupSubjects subjects;
  std::unique_ptr<engines::hitrate::HitRateData> prepared = std::make_unique<engines::hitrate::HitRateData>();
  double cut = 0.0;

  explicit TwoGroupEngine(const Data& d) : statistics(d.p), subjects(d.p) {
    std::vector<double> x(static_cast<std::size_t>(d.p));
    for (int i = 0; i < d.n; ++i) {
      for (int j = 0; j < d.p; ++j) x[static_cast<std::size_t>(j)] = d.at(i, j);
      engines::hitrate::addToSums(statistics, x.data(), d.group[static_cast<std::size_t>(i)] + 1);
      subjects.add(x.data(), d.group[static_cast<std::size_t>(i)] + 1);
    }
    engines::hitrate::computeGroupStatistics(statistics);
    const std::vector<double> priors = d.view().priors;
    cut = std::log(priors[1] / priors[0]);
    engines::hitrate::prepareHitRate(*prepared, statistics, subjects, cut);
  }
  engines::hitrate::BestTables search(const SearchOptions& o) const {
    engines::hitrate::HitRateSearchOptions options;
    options.bestTotal = o.bestTotal;
    options.bestPerSize = o.bestPerSize;
    options.forced = o.forced;
    options.maxSize = o.maxSize;
    options.threads = 4;
    return engines::hitrate::runHitRateSearch(*prepared, options);
  }
};

// Every subset's hits from both engines; where they differ, each subject
// classed differently must score within rounding of today's cut (today's
// score is rounded to single precision).  Returns the subsets compared.
std::size_t expectTheSameHitsAsTheTwoGroupEngine(const Data& d, SearchOptions options) {
  options = everyRow(options);
  const TwoGroupEngine today(d);
  const engines::hitrate::BestTables theirs = today.search(options);
  const GroupHitRateSearch search(d.view(), options);
  const GroupHitRateTables ours = search.finish(search.evaluateShares(0, 1));
  EXPECT_EQ(ours.leftOut.count, theirs.leftOut.count);
  EXPECT_EQ(ours.overall.size(), theirs.overall.size());
  std::set<std::pair<std::vector<int>, std::vector<int>>> mine;
  for (const SubsetHits& row : ours.overall) mine.emplace(row.variables, row.hits);
  auto workspace = std::make_unique<engines::hitrate::HitRateWorkspace>();
  for (const engines::hitrate::SubsetRecord& r : theirs.overall) {
    const std::vector<int> variables(r.variable, r.variable + r.size);
    if (mine.count({variables, {r.hits[0], r.hits[1]}})) continue;
    std::vector<double> scores(static_cast<std::size_t>(d.n));
    int hits[2];
    engines::hitrate::evaluateSubset(*today.prepared, *workspace, variables.data(), r.size, hits, scores.data());
    const SubjectClassification c = search.classify(variables);
    for (int i = 0; i < d.n; ++i) {
      const int theirClass = scores[static_cast<std::size_t>(i)] > today.cut ? 0 : 1;
      if (theirClass != c.assigned[static_cast<std::size_t>(i)]) {
        EXPECT_NEAR(scores[static_cast<std::size_t>(i)], today.cut, 1e-5 * (1.0 + std::fabs(today.cut)))
            << "subject " << i << " of " << ::testing::PrintToString(variables);
      }
    }
  }
  return theirs.overall.size();
}

Data twoOf(const example::Table& table, int first, int second) {
  Data d;
  d.p = static_cast<int>(table.names.size());
  d.groups = 2;
  for (std::size_t r = 0; r < table.rows.size(); ++r)
    if (table.group[r] == first || table.group[r] == second) {
      d.values.insert(d.values.end(), table.rows[r].begin(), table.rows[r].end());
      d.group.push_back(table.group[r] == first ? 0 : 1);
    }
  d.n = static_cast<int>(d.group.size());
  // Rows to columns.
  std::vector<double> columns(d.values.size());
  for (int i = 0; i < d.n; ++i)
    for (int j = 0; j < d.p; ++j)
      columns[static_cast<std::size_t>(i + d.n * j)] = d.values[static_cast<std::size_t>(i * d.p + j)];
  d.values = columns;
  return d;
}

TEST(GroupHitRateSearch, TwoGroupsGiveTheTwoGroupEnginesSubsetsAndCounts) {
  struct Case {
    const char* name;
    Data data;
    SearchOptions options;
  };
  SearchOptions forced;
  forced.forced = {3};
  forced.maxSize = 6;
  SearchOptions three;
  three.maxSize = 3;
  Data priors = randomData(8, {70, 50}, 72, 0.4);
  priors.priors = {0.35, 0.65};
  std::vector<Case> cases;
  cases.push_back({"random, p 10", randomData(10, {60, 75}, 71, 0.4), {}});
  cases.push_back({"random, unequal priors", priors, {}});
  cases.push_back({"random, forced and at most 6", randomData(9, {40, 45}, 73, 0.5), forced});
  cases.push_back({"iris, versicolor and virginica", twoOf(example::read("iris.csv"), 2, 3), {}});
  cases.push_back({"wine, cultivars 1 and 2", twoOf(example::read("wine.csv"), 1, 2), {}});
  cases.push_back({"wine, cultivars 2 and 3", twoOf(example::read("wine.csv"), 2, 3), {}});
  cases.push_back({"breast cancer, at most 3 of 30", twoOf(example::read("wdbc.csv"), 1, 2), three});
  SearchOptions two;
  two.maxSize = 2;
  cases.push_back({"100 variables, at most 2", randomData(100, {30, 26}, 74, 0.3), two});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expectTheSameHitsAsTheTwoGroupEngine(c.data, c.options),
              engines::hitrate::SubsetSequence(c.data.p, c.options.forced, c.options.maxSize).count());
  }
}

TEST(GroupHitRateSearch, TwoGroupsListTheTwoGroupEnginesBestAboveTiesAtTheTablesEnd) {
  // With short tables the same totals are listed; the rows above the last
  // total are the same subsets, and among rows of equal totals the order
  // (and, at the end of a table, which of them are kept) is this engine's:
  // the smaller subset first, then binary counting order.
  const Data d = randomData(10, {35, 30}, 81, 0.5);
  SearchOptions options;
  options.bestTotal = 12;
  options.bestPerSize = 4;
  const TwoGroupEngine today(d);
  engines::hitrate::BestTables theirs = today.search(options);
  engines::hitrate::sortByTotal(theirs.bySize.data(), static_cast<int>(theirs.bySize.size()));
  const GroupHitRateTables ours = runGroupHitRateSearch(d.view(), options);
  const auto compare = [](const std::vector<SubsetHits>& mine, std::vector<engines::hitrate::SubsetRecord> their) {
    ASSERT_EQ(mine.size(), their.size());
    const int last = mine.back().total;
    std::set<std::vector<int>> above, theirAbove;
    for (std::size_t r = 0; r < mine.size(); ++r) {
      EXPECT_EQ(mine[r].total, their[r].total) << "row " << r;
      if (mine[r].total > last) above.insert(mine[r].variables);
      if (their[r].total > last)
        theirAbove.insert(std::vector<int>(their[r].variable, their[r].variable + their[r].size));
    }
    EXPECT_EQ(above, theirAbove);
  };
  compare(ours.overall, theirs.overall);
  for (std::size_t s = 0; s < ours.bySize.size(); ++s) {
    std::vector<engines::hitrate::SubsetRecord> size;
    for (const engines::hitrate::SubsetRecord& r : theirs.bySize)
      if (r.size == static_cast<int>(s + 1)) size.push_back(r);
    SCOPED_TRACE(::testing::Message() << "size " << s + 1);
    compare(ours.bySize[s], size);
  }
}

TEST(GroupHitRateSearch, SingularSubtreesAreLeftOutWhole) {
  // Variable 6 is constant, variable 4 is the sum of 1 and 2: every subset
  // holding 6, or 1, 2 and 4 together, is singular: 64 + 8 of the 127, the
  // first of them in binary counting order {1, 2, 4}.  The others are
  // counted as the refit counts them; two groups leave out what today's
  // engine leaves out.
  for (int groups : {2, 3}) {
    SCOPED_TRACE(::testing::Message() << groups << " groups");
    Data d = randomData(7, std::vector<int>(static_cast<std::size_t>(groups), 14), 91, 0.7);
    for (int i = 0; i < d.n; ++i) {
      d.at(i, 5) = 2.5;
      d.at(i, 3) = d.at(i, 0) + d.at(i, 1);
    }
    const GroupHitRateTables tables = runGroupHitRateSearch(d.view(), everyRow());
    EXPECT_EQ(tables.evaluated, 127u);
    EXPECT_EQ(tables.leftOut.count, 72u);
    EXPECT_EQ(tables.leftOut.first, (std::vector<int>{1, 2, 4}));
    ASSERT_EQ(tables.overall.size(), 55u);
    for (const SubsetHits& row : tables.overall) {
      const std::uint64_t code = codeOf(row.variables);
      EXPECT_FALSE((code & 0b100000) || (code & 0b1011) == 0b1011) << ::testing::PrintToString(row.variables);
      const hitrate_groups_testing::RefitHits refit = hitrate_groups_testing::refitHits(d, row.variables);
      for (int g = 0; g < groups; ++g)
        EXPECT_LE(std::abs(row.hits[static_cast<std::size_t>(g)] - refit.hits[static_cast<std::size_t>(g)]),
                  refit.uncertain[static_cast<std::size_t>(g)]);
    }
    if (groups == 2) {
      const engines::hitrate::BestTables theirs = TwoGroupEngine(d).search(everyRow());
      EXPECT_EQ(theirs.leftOut.count, 72u);
      EXPECT_EQ(
          std::vector<int>(theirs.leftOut.first.variable, theirs.leftOut.first.variable + theirs.leftOut.first.size),
          tables.leftOut.first);
    }
    const SubjectClassification c = GroupHitRateSearch(d.view(), {}).classify({2, 6});
    EXPECT_EQ(c.outcome, SubjectClassification::Outcome::singularSubset);
  }
}

int firstOf(const Data& d, int group) {
  return static_cast<int>(std::find(d.group.begin(), d.group.end(), group) - d.group.begin());
}

TEST(GroupHitRateSearch, WhetherASubsetIsSingularDoesNotDependOnTheOrderOfItsColumns) {
  // x1 = x2 + 0.05 x3 + 1.2e-7 e: within the groups x1's residual share
  // given x2 and x3 is about 5e-15, below the tolerance, while x3's given x1
  // and x2 is about 1.4e-12, above it.  {1, 2, 3} (with or without x4) is singular
  // whichever of its members is added last: the two subsets are left out
  // in either column order.
  Data d = randomData(4, {20, 24}, 93, 0.8);
  std::mt19937 random(93);
  std::normal_distribution<double> normal;
  for (int i = 0; i < d.n; ++i) d.at(i, 0) = d.at(i, 1) + 0.05 * d.at(i, 2) + 1.2e-7 * normal(random);
  Data reversed = d;
  for (int j = 0; j < d.p; ++j)
    for (int i = 0; i < d.n; ++i) reversed.at(i, d.p - 1 - j) = d.at(i, j);
  const GroupHitRateTables forward = runGroupHitRateSearch(d.view(), everyRow());
  const GroupHitRateTables backward = runGroupHitRateSearch(reversed.view(), everyRow());
  EXPECT_EQ(forward.leftOut.count, 2u);
  EXPECT_EQ(forward.leftOut.first, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(backward.leftOut.count, 2u);
  EXPECT_EQ(backward.leftOut.first, (std::vector<int>{2, 3, 4}));
}

TEST(GroupHitRateSearch, ASubjectWhoseRemovalLeavesTheSSCPSingularLeavesItsSubsetsOut) {
  // Variable 3 is 0 but for one subject of the last group: without that
  // subject it does not vary, so every subset holding it is left out (64 of
  // 127), and that subject alone has no class.
  Data d = randomData(7, {15, 13, 12}, 95, 0.7);
  const int lone = firstOf(d, 2);
  for (int i = 0; i < d.n; ++i) d.at(i, 2) = i == lone ? 1.0 : 0.0;
  const GroupHitRateSearch search(d.view(), everyRow());
  const GroupHitRateTables tables = search.finish(search.evaluateShares(0, 1));
  EXPECT_EQ(tables.leftOut.count, 64u);
  EXPECT_EQ(tables.leftOut.first, (std::vector<int>{3}));
  EXPECT_EQ(tables.overall.size(), 63u);
  const SubjectClassification c = search.classify({1, 3});
  EXPECT_EQ(c.outcome, SubjectClassification::Outcome::singularWithoutSubject);
  for (int i = 0; i < d.n; ++i) EXPECT_EQ(c.assigned[static_cast<std::size_t>(i)] < 0, i == lone) << i;
  // With 11 variables (shares of several subsets), variable 9 of one
  // subject of the last group and variable 10 of one of the first: the
  // first group's block leaves out {9, 10} and {9, 10, 11} inside the
  // subtree of {9}, in one share, which the last group's block leaves out;
  // each subset is counted once, 2047 - 511 in all.
  Data wide = randomData(11, {15, 13, 12}, 96, 0.7);
  const int last = firstOf(wide, 2);
  const int first = firstOf(wide, 0);
  for (int i = 0; i < wide.n; ++i) {
    wide.at(i, 8) = i == last ? 1.0 : 0.0;
    wide.at(i, 9) = i == first ? 1.0 : 0.0;
  }
  const GroupHitRateSearch wideSearch(wide.view(), everyRow());
  const GroupHitRateTables both = wideSearch.finish(wideSearch.evaluateShares(0, 1));
  EXPECT_EQ(both.leftOut.count, 1536u);
  EXPECT_EQ(both.leftOut.first, (std::vector<int>{9}));
  EXPECT_EQ(both.overall.size(), 511u);
}

TEST(GroupHitRateSearch, TablesTakeRoomOnlyForTheRowsTheyKeepAndProgressReachesTheEnd) {
  // Limits far beyond the subsets cost nothing up front.
  const Data d = randomData(9, {20, 25, 22}, 97, 0.6);
  SearchOptions options;
  options.bestTotal = INT_MAX;
  options.bestPerSize = INT_MAX;
  options.threads = 3;
  std::uint64_t last = 0, total = 0;
  const GroupHitRateTables tables = runGroupHitRateSearch(d.view(), options, [&](const SearchProgress& p) {
    EXPECT_GE(p.evaluated, last);
    last = p.evaluated;
    total = p.total;
  });
  EXPECT_EQ(tables.overall.size(), 511u);
  EXPECT_EQ(last, 511u);
  EXPECT_EQ(total, 511u);
}

TEST(GroupHitRateSearch, FaultsOfTheDataOrTheOptionsAreErrors) {
  const Data good = randomData(3, {5, 6}, 99, 0.5);
  struct Fault {
    const char* name;
    void (*spoil)(Data&, SearchOptions&);
  };
  const Fault faults[] = {
      {"one group", [](Data& d, SearchOptions&) { d.groups = 1; }},
      {"a group of one", [](Data& d, SearchOptions&) { d.group.assign(d.group.size(), 1), d.group[0] = 0; }},
      {"a group out of range", [](Data& d, SearchOptions&) { d.group[3] = 2; }},
      {"a value not finite", [](Data& d, SearchOptions&) { d.at(4, 1) = std::nan(""); }},
      {"an infinite value", [](Data& d, SearchOptions&) { d.at(2, 2) = INFINITY; }},
      {"too few priors", [](Data& d, SearchOptions&) { d.priors = {1.0}; }},
      {"a zero prior",
       [](Data& d, SearchOptions&) {
         d.priors = {0.0, 1.0};
       }},
      {"a forced variable out of range", [](Data&, SearchOptions& o) { o.forced = {4}; }},
      {"a negative table", [](Data&, SearchOptions& o) { o.bestTotal = -1; }},
      {"subsets too many to count",
       [](Data& d, SearchOptions&) {
         d = randomData(70, {5, 6}, 99, 0.5);
       }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    Data d = good;
    SearchOptions options;
    f.spoil(d, options);
    EXPECT_THROW(GroupHitRateSearch(d.view(), options), std::invalid_argument);
  }
  // Forced variables beyond the largest size leave nothing to search.
  SearchOptions none;
  none.forced = {1, 2};
  none.maxSize = 1;
  EXPECT_EQ(GroupHitRateSearch(good.view(), none).subsetCount(), 0u);
  EXPECT_EQ(runGroupHitRateSearch(good.view(), none).evaluated, 0u);
}

}  // namespace
}  // namespace engines::hitrate_groups
