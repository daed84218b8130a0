// The engine beyond the classic program: the same ranking on any number of
// threads, forced variables, a range of sizes, full double precision, the
// ratio of one subset as the enumeration gives it, and which subsets are
// dependent.
#include "engines/allsubsets/all_subsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "tests/engines/sample_data.h"

namespace {

using engines::allsubsets::Ranking;
using engines::allsubsets::RankingOptions;
using engines::sscp::SscpMatrices;

template <class Real>
void expectSameRanking(const Ranking<Real>& a, const Ranking<Real>& b) {
  sample::expectSameLists(a, b);
  EXPECT_EQ(a.visited, b.visited);
  EXPECT_EQ(a.withoutRatio, b.withoutRatio);
  ASSERT_EQ(a.dependentSets.size(), b.dependentSets.size());
  for (std::size_t d = 0; d < a.dependentSets.size(); ++d) {
    EXPECT_EQ(a.dependentSets[d].code, b.dependentSets[d].code);
    EXPECT_EQ(a.dependentSets[d].inTotalToo, b.dependentSets[d].inTotalToo);
  }
  EXPECT_EQ(a.moreDependentSets, b.moreDependentSets);
}

TEST(AllSubsets, AnyNumberOfThreadsGivesTheRankingOfOne) {
  const int p = 13;
  const SscpMatrices m = sample::matricesOf(sample::dependentGroups(p), p);
  for (std::uint64_t forced : {std::uint64_t{0}, std::uint64_t{0b100000100}}) {
    RankingOptions options;
    options.forced = forced;
    options.dependenceTolerance = 1e-10;
    const Ranking<double> one = engines::allsubsets::rankAllSubsets<double>(m, options);
    const Ranking<float> oneFloat = engines::allsubsets::rankAllSubsets<float>(m, options);
    EXPECT_FALSE(one.dependentSets.empty());
    for (int threads : {2, 5, 16}) {
      SCOPED_TRACE(::testing::Message() << "forced " << forced << ", threads " << threads);
      options.threads = threads;
      expectSameRanking(one, engines::allsubsets::rankAllSubsets<double>(m, options));
      expectSameRanking(oneFloat, engines::allsubsets::rankAllSubsets<float>(m, options));
    }
  }
}

// With fewer subjects than variables, every set of more than N - G
// variables is dependent: hundreds of thousands of smallest sets, of which
// the first 20 in the order of the visits are named.  Each thread's share
// keeps no more than that, so the visit stays as fast as on data of full
// rank; a share whose list was cut short is visited again only when the
// sets it left out could be named, and every number of threads names the
// sets one thread names.
TEST(AllSubsets, FewerSubjectsThanVariablesNameTheFirstDependentSetsQuickly) {
  const int p = 20;
  const SscpMatrices m = sample::matricesOf(sample::groupedData(5, p, {6, 6}, 1.0f), p);
  RankingOptions options;
  options.dependenceTolerance = 1e-10;
  const auto start = std::chrono::steady_clock::now();
  const Ranking<double> one = engines::allsubsets::rankAllSubsets<double>(m, options);
  // Comparing each new set with all the sets found before took seconds.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
  ASSERT_EQ(one.dependentSets.size(), options.dependentSetCapacity);
  EXPECT_TRUE(one.moreDependentSets);
  for (std::size_t d = 0; d < one.dependentSets.size(); ++d) {
    const std::uint64_t code = one.dependentSets[d].code;
    EXPECT_EQ(std::popcount(code), 11);  // N - G + 1
    EXPECT_FALSE(engines::allsubsets::subsetRatio<double>(m, options, code).has_value());
    for (std::size_t e = 0; e < d; ++e) EXPECT_NE(one.dependentSets[e].code & code, one.dependentSets[e].code);
  }
  // 2 threads: the first share fills the list; 32: the first share names
  // 12 sets, and the second is cut short.
  for (int threads : {2, 3, 8, 32}) {
    SCOPED_TRACE(::testing::Message() << "threads " << threads);
    options.threads = threads;
    expectSameRanking(one, engines::allsubsets::rankAllSubsets<double>(m, options));
  }
}

TEST(AllSubsets, ForcedVariablesAndASizeRangeKeepTheSmallestOfTheSubsetsAllowed) {
  const int p = 10;
  const SscpMatrices m = sample::matricesOf(sample::groupedData(5, p, {30, 40, 35}, 10.0f), p);
  RankingOptions options;
  options.bestPerSize = 7;
  options.forced = 0b0000100010;  // variables 2 and 6
  options.minSize = 3;
  options.maxSize = 7;
  options.dependenceTolerance = 1e-10;
  const Ranking<double> ranking = engines::allsubsets::rankAllSubsets<double>(m, options);
  std::uint64_t allowed = 0;
  for (int s = 1; s <= p; ++s) {
    std::vector<std::pair<long double, std::uint64_t>> all;
    for (std::uint64_t code = 1; code < (1u << p); ++code)
      if (std::popcount(code) == s && (code & options.forced) == options.forced)
        all.push_back({sample::determinant(m.within, code) / sample::determinant(m.total, code), code});
    if (s <= options.maxSize) allowed += all.size();
    std::sort(all.begin(), all.end());
    const auto& list = ranking.bySize[static_cast<std::size_t>(s - 1)];
    if (s < options.minSize || s > options.maxSize) {
      EXPECT_TRUE(list.empty()) << "size " << s;
      continue;
    }
    ASSERT_EQ(list.size(), std::min<std::size_t>(7, all.size())) << "size " << s;
    for (std::size_t j = 0; j < list.size(); ++j) {
      EXPECT_EQ(list[j].code, all[j].second) << "size " << s << " entry " << j;
      EXPECT_NEAR(list[j].u, static_cast<double>(all[j].first), 1e-12 * static_cast<double>(all[j].first));
      // The ratio of that one subset, computed alone, is the same number.
      const std::optional<double> alone = engines::allsubsets::subsetRatio<double>(m, options, list[j].code);
      ASSERT_TRUE(alone.has_value());
      EXPECT_EQ(*alone, list[j].u);
    }
  }
  EXPECT_EQ(ranking.visited, allowed);
}

TEST(AllSubsets, DoublePrecisionFollowsTheExactRatiosOnCollinearData) {
  // Variables that are nearly copies of one another: the 32-bit sweep loses
  // digits, the 64-bit one keeps them.
  const int p = 9;
  const SscpMatrices m = sample::matricesOf(sample::nearCopies(p, {40, 40}), p);
  RankingOptions options;
  options.dependenceTolerance = 1e-10;
  const Ranking<double> ranking = engines::allsubsets::rankAllSubsets<double>(m, options);
  for (int s = 1; s <= p; ++s)
    for (const auto& e : ranking.bySize[static_cast<std::size_t>(s - 1)]) {
      const long double exact = sample::determinant(m.within, e.code) / sample::determinant(m.total, e.code);
      EXPECT_NEAR(e.u, static_cast<double>(exact), 1e-10 * static_cast<double>(exact)) << e.code;
    }
}

// Variables that all share most of the first one's variation (as a tumour's
// radius, perimeter and area do), variable 3 the sum of variables 1 and 2
// but for noise of spread `level`.
sample::Groups correlatedWithANearRelation(unsigned seed, int p, float level) {
  sample::Groups groups = sample::groupedData(seed, p, {30, 30, 30}, 10.0f);
  std::mt19937 random(seed + 100);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  for (auto& group : groups)
    for (auto& x : group) {
      for (int j = 1; j < p; ++j) x[static_cast<std::size_t>(j)] = x[0] + 0.1f * x[static_cast<std::size_t>(j)];
      x[2] = x[0] + x[1] + level * normal(random);
    }
  return groups;
}

// The subset's smallest residual of a member given the others, as a
// fraction of the member's own sum of squares, within groups or in total,
// from determinants in extended precision.
long double smallestResidual(const SscpMatrices& m, std::uint64_t code) {
  long double smallest = 1;
  for (const engines::sscp::PackedSymmetric* x : {&m.within, &m.total}) {
    const long double whole = sample::determinant(*x, code);
    for (std::uint64_t rest = code; rest != 0; rest &= rest - 1) {
      const int j = std::countr_zero(rest) + 1;
      const long double without = sample::determinant(*x, code & ~(std::uint64_t{1} << (j - 1)));
      smallest = std::min(smallest, whole / (without * (*x)(j, j)));
    }
  }
  return smallest;
}

TEST(AllSubsets, ASubsetIsDependentExactlyWhenAMembersResidualIsWithinTheTolerance) {
  // Every subset listed (or not) against its own residuals: strongly
  // correlated variables and none dependent, then three nearly dependent
  // beside them at residuals from about 1e-8 to 1e-13 of their own.
  const int p = 10;
  const double tolerance = 1e-10;
  for (float level : {1e-3f, 3e-5f, 3e-6f, 1e-6f, 3e-7f})
    for (unsigned seed : {5u, 6u}) {
      SCOPED_TRACE(::testing::Message() << "level " << level << ", seed " << seed);
      const SscpMatrices m = sample::matricesOf(correlatedWithANearRelation(seed, p, level), p);
      RankingOptions options;
      options.bestPerSize = 1 << p;
      options.dependenceTolerance = tolerance;
      const Ranking<double> ranking = engines::allsubsets::rankAllSubsets<double>(m, options);
      std::set<std::uint64_t> listed;
      for (const auto& list : ranking.bySize)
        for (const auto& e : list) listed.insert(e.code);
      int dependent = 0;
      for (std::uint64_t code = 1; code < (std::uint64_t{1} << p); ++code) {
        const long double residual = smallestResidual(m, code);
        if (residual > 2 * tolerance) {
          EXPECT_TRUE(listed.count(code)) << "code " << code << ", residual " << static_cast<double>(residual);
        } else if (residual < tolerance / 2) {
          EXPECT_FALSE(listed.count(code)) << "code " << code << ", residual " << static_cast<double>(residual);
          ++dependent;
        }
      }
      EXPECT_EQ(static_cast<std::uint64_t>(dependent), ranking.withoutRatio);
      if (level <= 1e-6f) {
        EXPECT_GT(dependent, 0);
      } else if (level >= 3e-5f) {
        EXPECT_EQ(dependent, 0);
      }
    }
}

}  // namespace
