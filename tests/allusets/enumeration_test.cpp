// The enumeration against brute force: every listed U against
// det(W_S)/det(T_S) computed by elimination, the lists against the smallest
// ratios of each size, the order of equal ratios, and subsets whose
// variables are linearly dependent.
#include "allusets/enumeration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "allusets/input.h"
#include "tests/engines/sample_data.h"
#include "tests/harness/allocation_count.h"

namespace {

using allusets::EnumerationResult;
using allusets::GroupedInput;

// What readGroupedInput does with the observations once they are read.
void fill(GroupedInput& input, int p, const std::vector<int>& sizes, const sample::Groups& data) {
  input.variableCount = p;
  input.groupCount = static_cast<int>(sizes.size());
  input.observationCount = 0;
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    input.groupSizes[g] = sizes[g];
    input.observationCount += sizes[g];
  }
  input.matrices = sample::matricesOf(data, p);
}

struct Enumerated {
  std::unique_ptr<GroupedInput> input = std::make_unique<GroupedInput>();
  EnumerationResult result;

  void enumerate(const engines::allsubsets::RankingOptions& options = allusets::classicOptions()) {
    result = engines::allsubsets::rankAllSubsets<float>(input->matrices, options);
  }
  int p() const { return input->variableCount; }
  double reference(std::uint64_t code) const {
    return static_cast<double>(sample::determinant(input->matrices.within, code) /
                               sample::determinant(input->matrices.total, code));
  }
  const std::vector<engines::allsubsets::RankedSubset<float>>& list(int s) const {
    return result.bySize[static_cast<std::size_t>(s - 1)];
  }
};

// Checks every size's list against all subsets of that size for which
// `counts` holds: each listed U within seven significant digits of its
// determinant ratio, ascending, and no better subset left out.
void expectListsAreTheSmallest(const Enumerated& run, bool (*counts)(std::uint64_t, const Enumerated&)) {
  const int p = run.p();
  for (int s = 1; s <= p; ++s) {
    std::vector<std::pair<double, std::uint64_t>> all;
    for (std::uint64_t code = 1; code < (std::uint64_t{1} << p); ++code)
      if (std::popcount(code) == s && counts(code, run)) all.push_back({run.reference(code), code});
    std::sort(all.begin(), all.end());
    std::vector<std::uint64_t> listed;
    float previous = 0.0f;
    for (const auto& e : run.list(s)) {
      EXPECT_EQ(std::popcount(e.code), s);
      EXPECT_TRUE(counts(e.code, run)) << "listed: " << e.code;
      const double ref = run.reference(e.code);
      EXPECT_NEAR(e.u, ref, 5e-7 * ref) << "size " << s << " code " << e.code;
      EXPECT_LE(previous, e.u);
      previous = e.u;
      listed.push_back(e.code);
    }
    EXPECT_EQ(listed.size(), std::min<std::size_t>(10, all.size())) << "size " << s;
    for (const auto& [ref, code] : all) {
      if (std::find(listed.begin(), listed.end(), code) != listed.end()) continue;
      for (std::uint64_t l : listed)
        EXPECT_LE(run.reference(l), ref * (1 + 1e-6)) << "size " << s << " left out " << code;
    }
  }
}

bool everySubset(std::uint64_t, const Enumerated&) { return true; }

TEST(Enumeration, ListsHoldTheTenSmallestDeterminantRatios) {
  for (auto [seed, p] : {std::pair{11u, 12}, {12u, 10}, {13u, 9}, {14u, 1}, {15u, 2}}) {
    Enumerated run;
    const std::vector<int> sizes = {40, 35, 50, 20};
    fill(*run.input, p, sizes, sample::groupedData(seed, p, sizes, 20.0f));
    run.enumerate();
    EXPECT_EQ(run.result.visited, (std::uint64_t{1} << p) - 1);
    EXPECT_EQ(run.result.withoutRatio, 0u);
    expectListsAreTheSmallest(run, everySubset);
  }
}

TEST(Enumeration, VisitsAllocateNothing) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
  // The same allocations for 136 visits (sizes up to 2) as for 65535.
  Enumerated run;
  const std::vector<int> sizes = {30, 30};
  fill(*run.input, 16, sizes, sample::groupedData(61, 16, sizes, 5.0f));
  long counted[2];
  for (int maxSize : {2, 16}) {
    engines::allsubsets::RankingOptions options = allusets::classicOptions();
    options.maxSize = maxSize;
    const long before = allocation_count::sinceStart();
    run.enumerate(options);
    counted[maxSize == 2 ? 0 : 1] = allocation_count::sinceStart() - before;
    EXPECT_EQ(run.result.visited, maxSize == 2 ? 136u : 65535u);
  }
  ASSERT_GT(counted[0], 0) << "allocations are counted";
  EXPECT_EQ(counted[0], counted[1]);
}

void halveWithin(GroupedInput& input) {
  input.matrices.within.values = input.matrices.total.values;
  for (double& e : input.matrices.within.values) e /= 2;
}

TEST(Enumeration, EqualRatiosKeepTheVisitingOrder) {
  // W = T / 2 exactly: every subset of size s has U = 2^-s exactly, so each
  // list holds the first ten subsets of its size in the order visited, and
  // that order is the order of the codes.
  for (int p : {4, 7}) {
    Enumerated run;
    const std::vector<int> sizes = {15, 15};
    fill(*run.input, p, sizes, sample::groupedData(21, p, sizes, 3.0f));
    halveWithin(*run.input);
    run.enumerate();
    for (int s = 1; s <= p; ++s) {
      std::vector<std::uint64_t> expected;
      for (std::uint64_t code = 1; code < (std::uint64_t{1} << p) && expected.size() < 10; ++code)
        if (std::popcount(code) == s) expected.push_back(code);
      std::vector<std::uint64_t> got;
      for (const auto& e : run.list(s)) {
        got.push_back(e.code);
        EXPECT_EQ(e.u, std::ldexp(1.0f, -s));
      }
      EXPECT_EQ(got, expected) << "size " << s;
    }
  }
  // The visiting order of P = 4 as the lists show it.
  Enumerated four;
  const std::vector<int> sizes = {6, 6};
  fill(*four.input, 4, sizes, sample::groupedData(22, 4, sizes, 3.0f));
  halveWithin(*four.input);
  four.enumerate();
  std::vector<std::uint64_t> sizeTwo;
  for (const auto& e : four.list(2)) sizeTwo.push_back(e.code);
  EXPECT_EQ(sizeTwo, (std::vector<std::uint64_t>{3, 5, 6, 9, 10, 12}));  // {1,2} {1,3} {2,3} {1,4} {2,4} {3,4}
}

TEST(Enumeration, RatioOfOneNeverEntersAList) {
  // One group: W and T are formed alike, so every U is exactly 1.
  Enumerated run;
  const std::vector<int> sizes = {25};
  fill(*run.input, 5, sizes, sample::groupedData(31, 5, sizes, 8.0f));
  run.enumerate();
  EXPECT_EQ(run.result.visited, 31u);
  for (int s = 1; s <= 5; ++s) EXPECT_TRUE(run.list(s).empty()) << s;
}

// Variables: 1, 2 and 4 vary freely (small integers, so sums are exact);
// 3 = 1 + 2; 5 is constant; 6 is constant within each group, different
// between groups.
sample::Groups dependentData() {
  sample::Groups groups;
  std::mt19937 random(41);
  std::uniform_int_distribution<int> value(-9, 9);
  for (int g = 0; g < 3; ++g) {
    std::vector<sample::Observation> group;
    for (int i = 0; i < 12; ++i) {
      const float x1 = value(random) + g, x2 = value(random), x4 = value(random) - 2 * g;
      group.push_back({x1, x2, x1 + x2, x4, 7.0f, static_cast<float>(g)});
    }
    groups.push_back(group);
  }
  return groups;
}

constexpr std::uint64_t set123 = 0b000111, set5 = 0b010000, set6 = 0b100000;

bool independent(std::uint64_t code, const Enumerated&) {
  return (code & set123) != set123 && (code & set5) == 0 && (code & set6) == 0;
}

TEST(Enumeration, DependentVariablesGetNoRatio) {
  Enumerated run;
  fill(*run.input, 6, {12, 12, 12}, dependentData());
  run.enumerate();
  std::uint64_t dependent = 0;
  for (std::uint64_t code = 1; code < 64; ++code) dependent += independent(code, run) ? 0 : 1;
  EXPECT_EQ(run.result.withoutRatio, dependent);
  expectListsAreTheSmallest(run, independent);

  // The smallest dependent sets, in the order found: {1,2,3} dependent in
  // total too, {5} constant, {6} constant within the groups only.
  ASSERT_EQ(run.result.dependentSets.size(), 3u);
  EXPECT_EQ(run.result.dependentSets[0].code, set123);
  EXPECT_TRUE(run.result.dependentSets[0].inTotalToo);
  EXPECT_EQ(run.result.dependentSets[1].code, set5);
  EXPECT_TRUE(run.result.dependentSets[1].inTotalToo);
  EXPECT_EQ(run.result.dependentSets[2].code, set6);
  EXPECT_FALSE(run.result.dependentSets[2].inTotalToo);
  EXPECT_FALSE(run.result.moreDependentSets);
}

TEST(Enumeration, ManyDependentSetsAreCappedAndSaidSo) {
  // Seven copies of one variable: every pair is a smallest dependent set.
  sample::Groups groups;
  std::mt19937 random(51);
  std::uniform_int_distribution<int> value(-9, 9);
  for (int g = 0; g < 2; ++g) {
    std::vector<sample::Observation> group;
    for (int i = 0; i < 10; ++i) group.push_back(sample::Observation(7, static_cast<float>(value(random) + 3 * g)));
    groups.push_back(group);
  }
  Enumerated run;
  fill(*run.input, 7, {10, 10}, groups);
  run.enumerate();
  EXPECT_EQ(run.result.withoutRatio, 127u - 7u);
  EXPECT_EQ(run.result.dependentSets.size(), static_cast<std::size_t>(allusets::dependentSetCapacity));
  EXPECT_TRUE(run.result.moreDependentSets);
  for (const auto& set : run.result.dependentSets) EXPECT_EQ(std::popcount(set.code), 2);
  // The single variables all have the same U, listed in visiting order.
  ASSERT_EQ(run.list(1).size(), 7u);
  for (int j = 1; j <= 7; ++j) EXPECT_EQ(run.list(1)[j - 1].code, std::uint64_t{1} << (j - 1));
  EXPECT_TRUE(run.list(2).empty());
}

}  // namespace
