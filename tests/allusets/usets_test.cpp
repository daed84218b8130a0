// The enumeration against brute force: every listed U against
// det(W_S)/det(T_S) computed by elimination, the lists against the smallest
// ratios of each size, the order of equal ratios, and subsets whose
// variables are linearly dependent.
#include "allusets/usets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "allusets/input.h"
#include "tests/allusets/sample_data.h"

// Every allocation of this test program is counted, so that a test can show
// that the visits allocate nothing (not under AddressSanitizer, which keeps
// allocation to itself).
namespace {
long allocations = 0;
}  // namespace

#ifndef __SANITIZE_ADDRESS__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace {

using allusets::EnumerationResult;
using allusets::GroupedInput;

// det of the submatrix of triangle p on the members of `code`, by Gaussian
// elimination with partial pivoting in extended precision.
long double determinant(const allusets::TriangleStore& store, int p, std::int32_t code) {
  std::vector<int> members;
  for (int v = 1; v <= p; ++v)
    if (code & (1 << (v - 1))) members.push_back(v);
  const int n = static_cast<int>(members.size());
  std::vector<long double> a(n * n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int i = std::max(members[r], members[c]), j = std::min(members[r], members[c]);
      a[r * n + c] = store(p, i, j);
    }
  long double det = 1;
  for (int k = 0; k < n; ++k) {
    int pivot = k;
    for (int r = k + 1; r < n; ++r)
      if (std::fabs(a[r * n + k]) > std::fabs(a[pivot * n + k])) pivot = r;
    if (pivot != k) {
      for (int c = 0; c < n; ++c) std::swap(a[k * n + c], a[pivot * n + c]);
      det = -det;
    }
    det *= a[k * n + k];
    if (a[k * n + k] == 0) return 0;
    for (int r = k + 1; r < n; ++r) {
      const long double f = a[r * n + k] / a[k * n + k];
      for (int c = k; c < n; ++c) a[r * n + c] -= f * a[k * n + c];
    }
  }
  return det;
}

struct Enumerated {
  std::unique_ptr<GroupedInput> input = std::make_unique<GroupedInput>();
  std::unique_ptr<GroupedInput> original = std::make_unique<GroupedInput>();  // W and T before the visits
  std::unique_ptr<EnumerationResult> result = std::make_unique<EnumerationResult>();

  void enumerate() {
    *original = *input;
    allusets::visitAllSubsets(input->variableCount, input->within, input->total, allusets::pivotLimits(*input),
                              *result);
  }
  int p() const { return input->variableCount; }
  double reference(std::int32_t code) const {
    return static_cast<double>(determinant(original->within, p(), code) / determinant(original->total, p(), code));
  }
};

// Checks every size's list against all subsets of that size for which
// `counts` holds: each listed U within seven significant digits of its
// determinant ratio, ascending, and no better subset left out.
void expectListsAreTheSmallest(const Enumerated& run, bool (*counts)(std::int32_t, const Enumerated&)) {
  const int p = run.p();
  for (int s = 1; s <= p; ++s) {
    std::vector<std::pair<double, std::int32_t>> all;
    for (std::int32_t code = 1; code < (1 << p); ++code)
      if (std::popcount(static_cast<unsigned>(code)) == s && counts(code, run))
        all.push_back({run.reference(code), code});
    std::sort(all.begin(), all.end());
    std::vector<std::int32_t> listed;
    float previous = 0.0f;
    for (int j = 1; j <= allusets::listLength; ++j) {
      const auto& e = run.result->entry(s, j);
      if (e.subsetCode == 0) break;
      EXPECT_EQ(std::popcount(static_cast<unsigned>(e.subsetCode)), s);
      EXPECT_TRUE(counts(e.subsetCode, run)) << "listed: " << e.subsetCode;
      const double ref = run.reference(e.subsetCode);
      EXPECT_NEAR(e.u, ref, 5e-7 * ref) << "size " << s << " code " << e.subsetCode;
      EXPECT_LE(previous, e.u);
      previous = e.u;
      listed.push_back(e.subsetCode);
    }
    EXPECT_EQ(listed.size(), std::min<std::size_t>(10, all.size())) << "size " << s;
    for (const auto& [ref, code] : all) {
      if (std::find(listed.begin(), listed.end(), code) != listed.end()) continue;
      for (std::int32_t l : listed)
        EXPECT_LE(run.reference(l), ref * (1 + 1e-6)) << "size " << s << " left out " << code;
    }
  }
}

bool everySubset(std::int32_t, const Enumerated&) { return true; }

TEST(Enumeration, ListsHoldTheTenSmallestDeterminantRatios) {
  for (auto [seed, p] : {std::pair{11u, 12}, {12u, 10}, {13u, 9}, {14u, 1}, {15u, 2}}) {
    Enumerated run;
    const std::vector<int> sizes = {40, 35, 50, 20};
    sample::fill(*run.input, p, sizes, sample::groupedData(seed, p, sizes, 20.0f));
    run.enumerate();
    EXPECT_EQ(run.result->subsetsVisited, (1 << p) - 1);
    EXPECT_EQ(run.result->subsetsWithoutRatio, 0);
    expectListsAreTheSmallest(run, everySubset);
  }
}

TEST(Enumeration, VisitsAllocateNothing) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
  Enumerated run;
  const std::vector<int> sizes = {30, 30};
  sample::fill(*run.input, 16, sizes, sample::groupedData(61, 16, sizes, 5.0f));
  const allusets::PivotLimits limits = allusets::pivotLimits(*run.input);
  const long before = allocations;
  ASSERT_GT(before, 0) << "allocations are counted";
  allusets::visitAllSubsets(16, run.input->within, run.input->total, limits, *run.result);
  EXPECT_EQ(allocations, before);
  EXPECT_EQ(run.result->subsetsVisited, 65535);
}

TEST(Enumeration, EqualRatiosKeepTheVisitingOrder) {
  // W = T / 2 exactly: every subset of size s has U = 2^-s exactly, so each
  // list holds the first ten subsets of its size in the order visited, and
  // that order is the order of the codes.
  for (int p : {4, 7}) {
    Enumerated run;
    const std::vector<int> sizes = {15, 15};
    sample::fill(*run.input, p, sizes, sample::groupedData(21, p, sizes, 3.0f));
    for (int e = 0; e < allusets::storeSize; ++e) run.input->within.element[e] = run.input->total.element[e] / 2;
    run.enumerate();
    for (int s = 1; s <= p; ++s) {
      std::vector<std::int32_t> expected;
      for (std::int32_t code = 1; code < (1 << p) && expected.size() < 10; ++code)
        if (std::popcount(static_cast<unsigned>(code)) == s) expected.push_back(code);
      std::vector<std::int32_t> got;
      for (int j = 1; j <= allusets::listLength && run.result->entry(s, j).subsetCode != 0; ++j) {
        got.push_back(run.result->entry(s, j).subsetCode);
        EXPECT_EQ(run.result->entry(s, j).u, std::ldexp(1.0f, -s));
      }
      EXPECT_EQ(got, expected) << "size " << s;
    }
  }
  // The visiting order of P = 4 as the lists show it.
  Enumerated four;
  const std::vector<int> sizes = {6, 6};
  sample::fill(*four.input, 4, sizes, sample::groupedData(22, 4, sizes, 3.0f));
  for (int e = 0; e < allusets::storeSize; ++e) four.input->within.element[e] = four.input->total.element[e] / 2;
  four.enumerate();
  std::vector<std::int32_t> sizeTwo;
  for (int j = 1; j <= 6; ++j) sizeTwo.push_back(four.result->entry(2, j).subsetCode);
  EXPECT_EQ(sizeTwo, (std::vector<std::int32_t>{3, 5, 6, 9, 10, 12}));  // {1,2} {1,3} {2,3} {1,4} {2,4} {3,4}
  EXPECT_EQ(four.result->entry(2, 7).subsetCode, 0);
}

TEST(Enumeration, RatioOfOneNeverEntersAList) {
  // One group: W and T are formed alike, so every U is exactly 1.
  Enumerated run;
  const std::vector<int> sizes = {25};
  sample::fill(*run.input, 5, sizes, sample::groupedData(31, 5, sizes, 8.0f));
  run.enumerate();
  EXPECT_EQ(run.result->subsetsVisited, 31);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(run.result->entry(s, 1).subsetCode, 0) << s;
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

constexpr std::int32_t set123 = 0b000111, set5 = 0b010000, set6 = 0b100000;

bool independent(std::int32_t code, const Enumerated&) {
  return (code & set123) != set123 && (code & set5) == 0 && (code & set6) == 0;
}

TEST(Enumeration, DependentVariablesGetNoRatio) {
  Enumerated run;
  sample::fill(*run.input, 6, {12, 12, 12}, dependentData());
  run.enumerate();
  int dependent = 0;
  for (std::int32_t code = 1; code < 64; ++code) dependent += independent(code, run) ? 0 : 1;
  EXPECT_EQ(run.result->subsetsWithoutRatio, dependent);
  expectListsAreTheSmallest(run, independent);

  // The smallest dependent sets, in the order found: {1,2,3} dependent in
  // total too, {5} constant, {6} constant within the groups only.
  ASSERT_EQ(run.result->dependentSetCount, 3);
  EXPECT_EQ(run.result->dependentSets[0].subsetCode, set123);
  EXPECT_EQ(run.result->dependentSets[0].inTotalToo, 1);
  EXPECT_EQ(run.result->dependentSets[1].subsetCode, set5);
  EXPECT_EQ(run.result->dependentSets[1].inTotalToo, 1);
  EXPECT_EQ(run.result->dependentSets[2].subsetCode, set6);
  EXPECT_EQ(run.result->dependentSets[2].inTotalToo, 0);
  EXPECT_EQ(run.result->moreDependentSets, 0);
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
  sample::fill(*run.input, 7, {10, 10}, groups);
  run.enumerate();
  EXPECT_EQ(run.result->subsetsWithoutRatio, 127 - 7);
  EXPECT_EQ(run.result->dependentSetCount, allusets::dependentSetCapacity);
  EXPECT_EQ(run.result->moreDependentSets, 1);
  for (int d = 0; d < run.result->dependentSetCount; ++d)
    EXPECT_EQ(std::popcount(static_cast<unsigned>(run.result->dependentSets[d].subsetCode)), 2);
  // The single variables all have the same U, listed in visiting order.
  for (int j = 1; j <= 7; ++j) EXPECT_EQ(run.result->entry(1, j).subsetCode, 1 << (j - 1));
  EXPECT_EQ(run.result->entry(2, 1).subsetCode, 0);
}

}  // namespace
