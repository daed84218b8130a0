// The hit-rate search over G groups against an independent refit: every
// listed subset's hits per group equal those of classifying each subject by
// the rule fitted afresh without it (long double, Gauss-Jordan inverse),
// for three, four and ten groups, any priors, forced variables and a
// largest size, rescaled and shifted data, and the example data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "engines/hitrate_groups/group_search.h"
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

// Every row's hits equal the refit's, but for subjects the refit finds
// within rounding of a tie; returns the rows checked.
int expectRowsMatchTheRefit(const Data& d, const std::vector<SubsetHits>& rows) {
  int checked = 0;
  for (const SubsetHits& row : rows) {
    const hitrate_groups_testing::RefitHits refit = hitrate_groups_testing::refitHits(d, row.variables);
    EXPECT_FALSE(refit.singular) << ::testing::PrintToString(row.variables);
    int total = 0;
    for (int g = 0; g < d.groups; ++g) {
      EXPECT_LE(std::abs(row.hits[static_cast<std::size_t>(g)] - refit.hits[static_cast<std::size_t>(g)]),
                refit.uncertain[static_cast<std::size_t>(g)])
          << "group " << g << " of " << ::testing::PrintToString(row.variables);
      total += row.hits[static_cast<std::size_t>(g)];
    }
    EXPECT_EQ(row.total, total);
    ++checked;
  }
  return checked;
}

struct RefitCase {
  const char* name;
  int p;
  std::vector<int> sizes;
  unsigned seed;
  double separation;
  std::vector<double> priors;  // empty: equal
  std::vector<int> forced;
  int maxSize;
};

TEST(GroupHitRate, EveryListedSubsetsHitsEqualARefitWithoutEachSubject) {
  const RefitCase cases[] = {
      {"three groups", 6, {14, 11, 17}, 3, 0.8, {}, {}, 0},
      {"three groups, given priors", 5, {12, 16, 9}, 4, 0.8, {0.5, 0.2, 0.3}, {}, 0},
      {"four groups, proportional priors",
       6,
       {9, 13, 11, 15},
       5,
       0.9,
       {9.0 / 48, 13.0 / 48, 11.0 / 48, 15.0 / 48},
       {},
       0},
      {"four groups, forced, at most 4", 8, {10, 12, 9, 11}, 6, 0.7, {}, {2, 7}, 4},
      {"ten groups", 5, {6, 7, 5, 8, 6, 7, 6, 5, 7, 6}, 7, 1.6, {}, {}, 0},
      {"ten groups, at most 2", 9, {7, 6, 8, 5, 7, 6, 6, 8, 5, 7}, 8, 1.4, {}, {}, 2},
      {"two groups", 6, {21, 18}, 9, 0.6, {0.3, 0.7}, {}, 0},
      {"one variable", 1, {8, 9, 7}, 10, 1.0, {}, {}, 0},
      {"every variable forced", 4, {9, 8, 10}, 11, 0.9, {}, {1, 2, 3, 4}, 0},
  };
  for (const RefitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Data d = randomData(c.p, c.sizes, c.seed, c.separation);
    d.priors = c.priors;
    SearchOptions options = everyRow();
    options.forced = c.forced;
    options.maxSize = c.maxSize;
    const GroupHitRateTables tables = runGroupHitRateSearch(d.view(), options);
    const GroupHitRateSearch search(d.view(), options);
    ASSERT_EQ(tables.evaluated, search.subsetCount());
    EXPECT_EQ(tables.leftOut.count, 0u);
    EXPECT_EQ(static_cast<std::uint64_t>(expectRowsMatchTheRefit(d, tables.overall)), tables.evaluated);
    // Every row holds the forced variables and fits the largest size, and
    // the per-size tables list the same rows.
    std::size_t bySize = 0;
    for (std::size_t s = 0; s < tables.bySize.size(); ++s)
      for (const SubsetHits& row : tables.bySize[s]) {
        EXPECT_EQ(row.variables.size(), s + 1);
        for (int f : c.forced) EXPECT_TRUE(std::count(row.variables.begin(), row.variables.end(), f));
        if (c.maxSize > 0) {
          EXPECT_LE(static_cast<int>(row.variables.size()), c.maxSize);
        }
        ++bySize;
      }
    EXPECT_EQ(bySize, tables.overall.size());
  }
}

TEST(GroupHitRate, EachSubjectsClassMatchesTheRefitAndTheSearchsCounts) {
  Data d = randomData(5, {13, 10, 15, 12}, 21, 0.9);
  d.priors = {0.1, 0.4, 0.3, 0.2};
  const GroupHitRateSearch search(d.view(), everyRow());
  const GroupHitRateTables tables = search.finish(search.evaluateShares(0, 1));
  for (const SubsetHits& row : tables.overall) {
    const SubjectClassification c = search.classify(row.variables);
    ASSERT_EQ(c.outcome, SubjectClassification::Outcome::counted);
    EXPECT_EQ(c.hits, row.hits) << ::testing::PrintToString(row.variables);
    for (int i = 0; i < d.n; ++i) {
      const hitrate_groups_testing::Refit refit = hitrate_groups_testing::refit(d, row.variables, i);
      if (refit.margin > 1e-9L) {
        EXPECT_EQ(c.assigned[static_cast<std::size_t>(i)], refit.assigned) << "subject " << i;
      }
      double sum = 0.0;
      for (int h = 0; h < d.groups; ++h) {
        const std::size_t at = static_cast<std::size_t>(i * d.groups + h);
        EXPECT_NEAR(c.distance[at], static_cast<double>(refit.distance[static_cast<std::size_t>(h)]),
                    1e-9 * (1.0 + c.distance[at]));
        sum += c.posterior[at];
      }
      EXPECT_NEAR(sum, 1.0, 1e-12);
    }
  }
}

// The double after or before x > 0, `steps` of them away.
double stepped(double x, std::int64_t steps) {
  std::int64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits += steps;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// Subject i's scores for groups g and h when group h's prior is `prior`.
double scoreGap(Data d, const std::vector<int>& subset, int i, int g, int h, double prior) {
  d.priors[static_cast<std::size_t>(h)] = prior;
  const SubjectClassification c = GroupHitRateSearch(d.view(), {}).classify(subset);
  return c.score[static_cast<std::size_t>(i * d.groups + g)] - c.score[static_cast<std::size_t>(i * d.groups + h)];
}

// A prior for group h that puts subject i's scores for g and h exactly
// level, found by bisection on the doubles; 0 when none does.
double levellingPrior(const Data& d, const std::vector<int>& subset, int i, int g, int h) {
  const double gap = scoreGap(d, subset, i, g, h, d.priors[static_cast<std::size_t>(h)]);
  const double guess = d.priors[static_cast<std::size_t>(h)] * std::exp(gap);
  double low = guess / 2, high = guess * 2;  // the gap falls as h's prior grows
  if (!(scoreGap(d, subset, i, g, h, low) > 0 && scoreGap(d, subset, i, g, h, high) < 0)) return 0.0;
  std::int64_t lowBits, highBits;
  std::memcpy(&lowBits, &low, sizeof low);
  std::memcpy(&highBits, &high, sizeof high);
  while (highBits - lowBits > 1) {
    const std::int64_t middle = lowBits + (highBits - lowBits) / 2;
    const double prior = stepped(low, middle - lowBits);
    const double at = scoreGap(d, subset, i, g, h, prior);
    if (at == 0.0) return prior;
    if (at > 0)
      lowBits = middle;
    else
      highBits = middle;
    std::memcpy(&low, &lowBits, sizeof low);
  }
  return 0.0;
}

TEST(GroupHitRate, ATieGoesToTheLaterGroupInTheSearchAndForEachSubject) {
  // One prior is moved until some subject of the middle group scores
  // exactly as high for its own group as for the one before (it stays: a
  // hit) or the one after (it goes there: a miss); one step of the prior
  // either way settles the tie, and the search's counts follow each time.
  Data d = randomData(2, {9, 10, 8}, 51, 0.5);
  d.priors = {0.3, 0.3, 0.4};
  const std::vector<int> subset = {1, 2};
  for (int h : {0, 2}) {
    SCOPED_TRACE(::testing::Message() << "a tie with group " << h);
    int tied = -1;
    double prior = 0.0;
    // A subject whose third group scores lower than the two tied.
    const int third = 2 - h;
    for (int i = 0; i < d.n && tied < 0; ++i) {
      if (d.group[static_cast<std::size_t>(i)] != 1 || !((prior = levellingPrior(d, subset, i, 1, h)) > 0.0)) continue;
      Data level = d;
      level.priors[static_cast<std::size_t>(h)] = prior;
      const SubjectClassification c = GroupHitRateSearch(level.view(), {}).classify(subset);
      const double* score = c.score.data() + static_cast<std::size_t>(i * d.groups);
      if (score[third] < score[1]) tied = i;
    }
    ASSERT_GE(tied, 0) << "no subject could be put on a tie";
    // The nearest priors either side that move the scores apart.
    const auto settled = [&](std::int64_t direction) {
      std::int64_t steps = direction;
      while (scoreGap(d, subset, tied, 1, h, stepped(prior, steps)) == 0.0) steps += direction;
      return stepped(prior, steps);
    };
    const double priors[] = {settled(-1), prior, settled(1)};
    for (std::int64_t step : {0, -1, 1}) {
      Data moved = d;
      moved.priors[static_cast<std::size_t>(h)] = priors[step + 1];
      const GroupHitRateSearch search(moved.view(), everyRow());
      const SubjectClassification c = search.classify(subset);
      // Above the tie, h's prior wins; below, the subject's own group.
      const int expected = step == 0 ? std::max(1, h) : step > 0 ? h : 1;
      EXPECT_EQ(c.assigned[static_cast<std::size_t>(tied)], expected) << "step " << step;
      const GroupHitRateTables tables = search.finish(search.evaluateShares(0, 1));
      const auto row = std::find_if(tables.overall.begin(), tables.overall.end(),
                                    [&](const SubsetHits& r) { return r.variables == subset; });
      ASSERT_NE(row, tables.overall.end());
      EXPECT_EQ(row->hits, c.hits) << "step " << step;
    }
  }
}

TEST(GroupHitRate, UnitsOffsetsAndColumnOrderChangeNoCount) {
  // The same subjects in other units (factors from 1e-16 to 1e16, none a
  // power of two), a common offset of 1e8 standard deviations, and the
  // columns in reverse order: every subset has the same hits.
  const Data d = randomData(6, {15, 12, 14}, 41, 0.8);
  const GroupHitRateTables base = runGroupHitRateSearch(d.view(), everyRow());
  const auto hitsBySubset = [](const GroupHitRateTables& t, const std::vector<int>& rename) {
    std::vector<std::pair<std::vector<int>, std::vector<int>>> all;
    for (const SubsetHits& row : t.overall) {
      std::vector<int> v;
      for (int x : row.variables) v.push_back(rename.empty() ? x : rename[static_cast<std::size_t>(x - 1)]);
      std::sort(v.begin(), v.end());
      all.emplace_back(v, row.hits);
    }
    std::sort(all.begin(), all.end());
    return all;
  };
  const auto expected = hitsBySubset(base, {});
  Data scaled = d;
  const double factors[] = {3.7e-16, 1.3e16, 7.1, 0.3e-9, 5.5e11, 1.0 / 3.0};
  for (int j = 0; j < d.p; ++j)
    for (int i = 0; i < d.n; ++i) scaled.at(i, j) = d.at(i, j) * factors[j];
  EXPECT_EQ(hitsBySubset(runGroupHitRateSearch(scaled.view(), everyRow()), {}), expected);
  Data shifted = d;
  for (int j = 0; j < d.p; ++j)
    for (int i = 0; i < d.n; ++i) shifted.at(i, j) = d.at(i, j) + 1e8;
  EXPECT_EQ(hitsBySubset(runGroupHitRateSearch(shifted.view(), everyRow()), {}), expected);
  Data reversed = d;
  std::vector<int> rename;
  for (int j = 0; j < d.p; ++j) {
    rename.push_back(d.p - j);
    for (int i = 0; i < d.n; ++i) reversed.at(i, d.p - 1 - j) = d.at(i, j);
  }
  EXPECT_EQ(hitsBySubset(runGroupHitRateSearch(reversed.view(), everyRow()), rename), expected);
}

Data fromTable(const example::Table& table, int largestGroup = 0) {
  Data d;
  d.p = static_cast<int>(table.names.size());
  d.groups = 0;
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < table.rows.size(); ++r)
    if (largestGroup == 0 || table.group[r] <= largestGroup) rows.push_back(r);
  d.n = static_cast<int>(rows.size());
  d.values.assign(static_cast<std::size_t>(d.n) * d.p, 0.0);
  for (int i = 0; i < d.n; ++i) {
    for (int j = 0; j < d.p; ++j)
      d.at(i, j) = table.rows[rows[static_cast<std::size_t>(i)]][static_cast<std::size_t>(j)];
    d.group.push_back(table.group[rows[static_cast<std::size_t>(i)]] - 1);
    d.groups = std::max(d.groups, d.group.back() + 1);
  }
  return d;
}

TEST(GroupHitRate, TheExampleDataOfThreeGroupsMatchTheRefit) {
  // Iris, all 15 subsets; wine, every subset of at most two of its 13
  // variables, and the best ten of all 8191 with their hits.
  const Data iris = fromTable(example::read("iris.csv"));
  ASSERT_EQ(iris.groups, 3);
  const GroupHitRateTables irisTables = runGroupHitRateSearch(iris.view(), everyRow());
  EXPECT_EQ(expectRowsMatchTheRefit(iris, irisTables.overall), 15);
  const Data wine = fromTable(example::read("wine.csv"));
  ASSERT_EQ(wine.groups, 3);
  SearchOptions small = everyRow();
  small.maxSize = 2;
  EXPECT_EQ(expectRowsMatchTheRefit(wine, runGroupHitRateSearch(wine.view(), small).overall), 13 + 78);
  SearchOptions best;
  best.bestTotal = 10;
  best.threads = 4;
  const GroupHitRateTables wineTables = runGroupHitRateSearch(wine.view(), best);
  EXPECT_EQ(wineTables.evaluated, 8191u);
  EXPECT_EQ(expectRowsMatchTheRefit(wine, wineTables.overall), 10);
}

}  // namespace
}  // namespace engines::hitrate_groups
