// The exchange search against quantities computed another way: every
// reported lambda against det(E_S)/det(T_S) by LU decomposition in long
// double, the reported F ratio against the best one-variable extension by
// determinants, and every reported subset against all one-for-one exchanges.
// Small diagonal cases are traced by hand through the search's moves.
#include "engines/exchange/exchange_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/engines/sample_matrices.h"

namespace engines::exchange {
namespace {

struct Block {
  std::vector<int> members;  // in their order in the working order
  double lambda, f, df1, df2;
  bool candidateLeft;
  int next;  // the variable whose F it is
};

// E and T of up to twenty variables, column-major with a leading dimension
// of twenty and elements numbered from 1 (the classic program's storage),
// with the degrees of freedom, the sizes and the working order.
constexpr int variableCapacity = 20;
constexpr int leadingDimension = 20;

double& element(double* m, int row, int column) { return m[(row - 1) + (column - 1) * leadingDimension]; }
double element(const double* m, int row, int column) { return m[(row - 1) + (column - 1) * leadingDimension]; }

struct SelectionInput {
  int variableCount = 0;
  int errorDf = 0;
  int hypothesisDf = 0;
  int minSubsetSize = 0;
  int maxSubsetSize = 0;
  int initialOrder[variableCapacity] = {};
  double errorSscp[leadingDimension * variableCapacity] = {};
  double totalSscp[leadingDimension * variableCapacity] = {};
};

ExchangeProblem exchangeProblem(const SelectionInput& in) {
  return {.variableCount = in.variableCount,
          .leadingDimension = leadingDimension,
          .errorSscp = in.errorSscp,
          .totalSscp = in.totalSscp,
          .errorDf = in.errorDf,
          .hypothesisDf = in.hypothesisDf,
          .minSubsetSize = in.minSubsetSize,
          .maxSubsetSize = in.maxSubsetSize};
}

// The work space of twenty variables.
struct Work : SearchWork {
  Work() : SearchWork(variableCapacity) {}
};

SearchEnd searchBestSubsets(const SelectionInput& in, int* order, int n, SearchWork& work, SubsetReport& report) {
  return engines::exchange::searchBestSubsets(exchangeProblem(in), order, n, work, report);
}

SearchEnd searchAlternatives(const SelectionInput& in, int* order, int n, SearchWork& work, SubsetReport& report) {
  return engines::exchange::searchAlternatives(exchangeProblem(in), order, n, work, report);
}

class Recorder final : public SubsetReport {
 public:
  std::vector<Block> blocks;
  // With the search's work space: whether each block's size came back to
  // a subset met before.
  const SearchWork* work = nullptr;
  std::vector<bool> cameBack;
  void subset(const int* order, int k, double lambda, double f, double df1, double df2, bool candidateLeft,
              int next) override {
    blocks.push_back({std::vector<int>(order, order + k), lambda, f, df1, df2, candidateLeft, next});
    if (work) cameBack.push_back(work->settledByCycle);
  }
};

// E and H given as full n by n row-major tables; T = E + H is formed as the
// program does.
SelectionInput makeInput(int n, const std::vector<double>& e, const std::vector<double>& h, int errorDf,
                         int hypothesisDf, int minSize, int maxSize, std::vector<int> order = {}) {
  SelectionInput in;
  in.variableCount = n;
  in.errorDf = errorDf;
  in.hypothesisDf = hypothesisDf;
  in.minSubsetSize = minSize;
  in.maxSubsetSize = maxSize;
  for (std::size_t i = 0; i < order.size(); ++i) in.initialOrder[i] = order[i];
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      element(in.errorSscp, i, j) = e[(i - 1) * n + (j - 1)];
      element(in.totalSscp, i, j) = h[(i - 1) * n + (j - 1)];
    }
  if (order.empty())
    for (int i = 0; i < variableCapacity; ++i) in.initialOrder[i] = i + 1;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) element(in.totalSscp, i, j) += element(in.errorSscp, i, j);
  return in;
}

std::vector<double> diagonal(const std::vector<double>& d) {
  const int n = static_cast<int>(d.size());
  std::vector<double> m(n * n, 0.0);
  for (int i = 0; i < n; ++i) m[i * n + i] = d[i];
  return m;
}

long double determinant(const double* m, const std::vector<int>& vars) {
  const int k = static_cast<int>(vars.size());
  std::vector<long double> a(k * k);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) a[i * k + j] = element(m, vars[i], vars[j]);
  long double det = 1;
  for (int col = 0; col < k; ++col) {
    int pivot = col;
    for (int r = col + 1; r < k; ++r)
      if (std::fabs(a[r * k + col]) > std::fabs(a[pivot * k + col])) pivot = r;
    if (pivot != col) {
      for (int j = 0; j < k; ++j) std::swap(a[col * k + j], a[pivot * k + j]);
      det = -det;
    }
    det *= a[col * k + col];
    for (int r = col + 1; r < k; ++r) {
      const long double factor = a[r * k + col] / a[col * k + col];
      for (int j = col; j < k; ++j) a[r * k + j] -= factor * a[col * k + j];
    }
  }
  return det;
}

long double lambdaOf(const SelectionInput& in, const std::vector<int>& vars) {
  return determinant(in.errorSscp, vars) / determinant(in.totalSscp, vars);
}

// E = A'A and H = B'B from fixed pseudo-random A (3n by n) and B (q by n):
// positive definite E and T, H of rank q.
SelectionInput randomInput(int n, int q, int minSize, int maxSize, unsigned seed) {
  std::mt19937 gen(seed);
  auto uniform = [&] { return static_cast<double>(gen()) / 4294967296.0 - 0.5; };
  std::vector<double> a(3 * n * n), b(q * n);
  for (double& x : a) x = uniform();
  for (double& x : b) x = uniform();
  std::vector<double> e(n * n, 0.0), h(n * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      for (int r = 0; r < 3 * n; ++r) e[i * n + j] += a[r * n + i] * a[r * n + j];
      for (int r = 0; r < q; ++r) h[i * n + j] += 0.8 * b[r * n + i] * b[r * n + j];
    }
  return makeInput(n, e, h, 200, q, minSize, maxSize);
}

struct RandomCase {
  int n, q, minSize, maxSize;
  unsigned seed;
};

class RandomSearch : public ::testing::TestWithParam<RandomCase> {};

std::string caseName(const ::testing::TestParamInfo<RandomCase>& info) {
  const RandomCase& c = info.param;
  return "n" + std::to_string(c.n) + "_q" + std::to_string(c.q) + "_sizes_" + std::to_string(c.minSize) + "_to_" +
         std::to_string(c.maxSize) + "_seed_" + std::to_string(c.seed);
}

TEST_P(RandomSearch, ReportsTrueLambdasBestEntryRatiosAndExchangeOptimalSubsets) {
  const RandomCase& c = GetParam();
  SelectionInput in = randomInput(c.n, c.q, c.minSize, c.maxSize, c.seed);
  Work work;
  Recorder rec;
  int* order = in.initialOrder;
  SearchEnd end = searchBestSubsets(in, order, c.n, work, rec);
  int searched = c.n;
  const std::size_t firstSearchBlocks = rec.blocks.size();
  if (end == SearchEnd::normal && c.minSize == c.maxSize && c.maxSize != c.n)
    end = searchAlternatives(in, order, c.n, work, rec);
  ASSERT_EQ(end, SearchEnd::normal);
  ASSERT_FALSE(rec.blocks.empty());

  std::vector<int> firstSubset = rec.blocks[firstSearchBlocks - 1].members;
  for (std::size_t b = 0; b < rec.blocks.size(); ++b) {
    const Block& blk = rec.blocks[b];
    SCOPED_TRACE("block " + std::to_string(b + 1));
    // An alternative leaves out one member of the best subset and searches
    // the other n - 1 variables.
    std::vector<int> pool;
    int withheld = 0;
    if (b >= firstSearchBlocks) withheld = firstSubset[b - firstSearchBlocks];
    for (int v = 1; v <= searched; ++v)
      if (std::find(blk.members.begin(), blk.members.end(), v) == blk.members.end() && v != withheld) pool.push_back(v);
    if (withheld != 0) {
      EXPECT_EQ(std::count(blk.members.begin(), blk.members.end(), withheld), 0) << "withheld " << withheld;
    }

    const long double lambda = lambdaOf(in, blk.members);
    EXPECT_NEAR(blk.lambda, lambda, 1e-11L * lambda);

    for (std::size_t i = 0; i < blk.members.size(); ++i)
      for (int outside : pool) {
        std::vector<int> exchanged = blk.members;
        exchanged[i] = outside;
        EXPECT_GE(lambdaOf(in, exchanged), lambda * (1 - 1e-12L))
            << "exchanging " << blk.members[i] << " for " << outside << " improves the subset";
      }

    if (pool.empty()) continue;
    long double m = 1;
    for (int u : pool) {
      std::vector<int> extended = blk.members;
      extended.push_back(u);
      m = std::min(m, lambdaOf(in, extended) / lambda);
    }
    // The variable named is one of the pool whose ratio is that best one.
    ASSERT_NE(std::find(pool.begin(), pool.end(), blk.next), pool.end()) << "next variable " << blk.next;
    std::vector<int> withNext = blk.members;
    withNext.push_back(blk.next);
    EXPECT_NEAR(lambdaOf(in, withNext) / lambda, m, 1e-11L * m);
    const double k = static_cast<double>(blk.members.size());
    EXPECT_EQ(blk.df1, c.q);
    EXPECT_EQ(blk.df2, 200 - k + 1);
    const long double f = (1 - m) * blk.df2 / (blk.df1 * m);
    EXPECT_NEAR(blk.f, f, 1e-9L * f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomSearch,
                         ::testing::Values(RandomCase{6, 2, 1, 5, 1u}, RandomCase{8, 3, 2, 7, 2u},
                                           RandomCase{9, 2, 3, 8, 3u}, RandomCase{12, 4, 1, 11, 4u},
                                           RandomCase{20, 3, 1, 19, 5u}, RandomCase{20, 5, 4, 12, 6u},
                                           RandomCase{10, 2, 4, 4, 7u}, RandomCase{10, 3, 2, 2, 8u},
                                           RandomCase{7, 2, 1, 1, 9u}, RandomCase{15, 6, 9, 9, 10u}),
                         caseName);

std::vector<int> sizes(const Recorder& rec) {
  std::vector<int> s;
  for (const Block& b : rec.blocks) s.push_back(static_cast<int>(b.members.size()));
  return s;
}

TEST(SearchSizes, RunFromTheMinimumToTheMaximumOrNMinusOne) {
  struct Want {
    int minSize, maxSize;
    std::vector<int> sizes;
    SearchEnd end = SearchEnd::normal;
  };
  for (const Want& w : {Want{1, 3, {1, 2, 3}}, Want{2, 6, {2, 3, 4, 5, 6}}, Want{3, 9, {3, 4, 5, 6, 7}},
                        Want{2, 30, {2, 3, 4, 5, 6, 7}}, Want{5, 2, {5, 6, 7}}, Want{8, 8, {8}},
                        // Starting at n, the size after it finds an empty pool.
                        Want{8, 3, {8}, SearchEnd::redundant}}) {
    SelectionInput in = randomInput(8, 3, w.minSize, w.maxSize, 11u);
    Work work;
    Recorder rec;
    EXPECT_EQ(searchBestSubsets(in, in.initialOrder, 8, work, rec), w.end) << w.minSize << ".." << w.maxSize;
    EXPECT_EQ(sizes(rec), w.sizes) << w.minSize << ".." << w.maxSize;
  }
}

TEST(SearchSizes, OneSizeGivesTheBestSubsetAndOneAlternativePerMember) {
  SelectionInput in = randomInput(9, 2, 3, 3, 12u);
  Work work;
  Recorder rec;
  ASSERT_EQ(searchBestSubsets(in, in.initialOrder, 9, work, rec), SearchEnd::normal);
  ASSERT_EQ(searchAlternatives(in, in.initialOrder, 9, work, rec), SearchEnd::normal);
  EXPECT_EQ(sizes(rec), (std::vector<int>{3, 3, 3, 3}));
}

// Diagonal matrices: every partial lambda is the variable's own ratio
// E(v,v)/T(v,v), so the moves can be followed by hand.
TEST(SearchMoves, SizeOneTakesTheSmallestRatioAndATieGoesToTheLaterPosition) {
  // Ratios .8, .5, .5, .75: variables 2 and 3 tie; position 3 wins.
  SelectionInput in = makeInput(4, diagonal({4, 1, 2, 3}), diagonal({1, 1, 2, 1}), 20, 2, 1, 1);
  Work work;
  Recorder rec;
  ASSERT_EQ(searchBestSubsets(in, in.initialOrder, 4, work, rec), SearchEnd::normal);
  ASSERT_EQ(rec.blocks.size(), 1u);
  EXPECT_EQ(rec.blocks[0].members, (std::vector<int>{3}));
  EXPECT_EQ(rec.blocks[0].lambda, 0.5);
  // The next best, variable 2 (position 2 after the swap of 1 and 3), gives
  // the F ratio: (1 - .5) 20 / (2 .5) = 10.
  EXPECT_EQ(rec.blocks[0].f, 10.0);
}

TEST(SearchMoves, PairSearchStartsFromTheFirstVariableOfTheOrder) {
  // Ratios .9, .5, .4, .8.  From variable 1 the best partner is 3 (order
  // 3 1 2 4 after the swaps), whose best partner is 2 (order 2 3 1 4), whose
  // best partner is 3 again at position 2: converged.
  SelectionInput in = makeInput(4, diagonal({9, 5, 4, 8}), diagonal({1, 5, 6, 2}), 20, 2, 2, 2);
  Work work;
  Recorder rec;
  ASSERT_EQ(searchBestSubsets(in, in.initialOrder, 4, work, rec), SearchEnd::normal);
  ASSERT_EQ(rec.blocks.size(), 1u);
  EXPECT_EQ(rec.blocks[0].members, (std::vector<int>{2, 3}));
  EXPECT_DOUBLE_EQ(rec.blocks[0].lambda, 0.2);
  EXPECT_EQ(std::vector<int>(in.initialOrder, in.initialOrder + 4), (std::vector<int>{2, 3, 1, 4}));
}

TEST(SearchMoves, SizeNReportsWithTheLastRatioOfTheRun) {
  // Minimum = maximum = n = 3 with ratios .5, .25, .8: the slot's tests put
  // the order at 3 1 2, and the pass after convergence scans an empty pool,
  // so m is the last ratio computed, variable 2's .25.
  SelectionInput in = makeInput(3, diagonal({1, 1, 4}), diagonal({1, 3, 1}), 10, 1, 3, 3);
  Work work;
  Recorder rec;
  ASSERT_EQ(searchBestSubsets(in, in.initialOrder, 3, work, rec), SearchEnd::normal);
  ASSERT_EQ(rec.blocks.size(), 1u);
  EXPECT_EQ(rec.blocks[0].members, (std::vector<int>{3, 1, 2}));
  EXPECT_DOUBLE_EQ(rec.blocks[0].lambda, 0.1);
  EXPECT_DOUBLE_EQ(rec.blocks[0].f, (1 - 0.25) * 8 / (1 * 0.25));
}

TEST(SearchMoves, IdenticalVariablesAreSkippedAndEndTheSearchAsRedundant) {
  // Variable 3 copies variable 1; variable 4 lowers lambda by less than one
  // in ten thousand (ratio .99995).  Ratios: .5, .9, .5, .99995.
  // Size 1: 1 and 3 tie, position 3 wins.  The pair passes from 3 find 2;
  // from 2, variable 1 ties 3 and, at the later position, displaces it;
  // from 1, variable 2 is the best partner again: converged.  The pool
  // after the pair is 3 (dependent on 1) and 4: size 2 is reported with 4's
  // ratio, then the search ends as redundant.
  const std::vector<double> e = {4, 0, 4, 0, 0, 9, 0, 0, 4, 0, 4, 0, 0, 0, 0, 99995};
  const std::vector<double> h = {4, 0, 4, 0, 0, 1, 0, 0, 4, 0, 4, 0, 0, 0, 0, 5};
  SelectionInput in = makeInput(4, e, h, 20, 1, 1, 3);
  Work work;
  Recorder rec;
  EXPECT_EQ(searchBestSubsets(in, in.initialOrder, 4, work, rec), SearchEnd::redundant);
  ASSERT_EQ(sizes(rec), (std::vector<int>{1, 2}));
  EXPECT_EQ(rec.blocks[0].members, (std::vector<int>{3}));
  EXPECT_EQ(rec.blocks[1].members, (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(rec.blocks[1].lambda, 0.5 * 0.9);
  // 1 - .99995 from the residuals, 100000 - 99995, not from the ratio.
  EXPECT_EQ(rec.blocks[1].f, 5.0 * 19 / 99995);
  EXPECT_TRUE(rec.blocks[1].candidateLeft);  // variable 4, too weak to enter
  EXPECT_EQ(rec.blocks[1].next, 4);
}

TEST(SearchMoves, ExchangesThatOnlyTieStopGoingRound) {
  // Variables 3 and 4 copy 1 and 2: in the pair passes each copy displaces
  // its original in turn (an equal ratio displaces), and the pairs come
  // back.  The size settles at the lowest lambda met, says so, and the
  // search ends as redundant (both copies are then dependent).
  const std::vector<double> e = {4, 0, 4, 0, 0, 9, 0, 9, 4, 0, 4, 0, 0, 9, 0, 9};
  const std::vector<double> h = {4, 0, 4, 0, 0, 1, 0, 1, 4, 0, 4, 0, 0, 1, 0, 1};
  SelectionInput in = makeInput(4, e, h, 20, 1, 1, 4);
  Work work;
  Recorder rec;
  rec.work = &work;
  EXPECT_EQ(searchBestSubsets(in, in.initialOrder, 4, work, rec), SearchEnd::redundant);
  ASSERT_EQ(sizes(rec), (std::vector<int>{1, 2}));
  EXPECT_EQ(rec.cameBack, (std::vector<bool>{false, true}));
  EXPECT_FALSE(work.settledByCycle);  // only while the size's block is reported
  EXPECT_DOUBLE_EQ(rec.blocks[1].lambda, 0.5 * 0.9);
  // Only the copies are left beside the pair: no variable could enter it.
  EXPECT_TRUE(rec.blocks[0].candidateLeft);
  EXPECT_FALSE(rec.blocks[1].candidateLeft);
  EXPECT_EQ(rec.blocks[1].next, 0);

  // Six variables of equal ratio: every exchange is a tie.
  for (int minSize : {1, 2, 3, 5}) {
    SelectionInput same =
        makeInput(6, diagonal({1, 2, 3, 4, 5, 6}), diagonal({1, 2, 3, 4, 5, 6}), 20, 1, minSize, minSize == 3 ? 3 : 9);
    Recorder all;
    SearchEnd end = searchBestSubsets(same, same.initialOrder, 6, work, all);
    if (end == SearchEnd::normal && minSize == 3) end = searchAlternatives(same, same.initialOrder, 6, work, all);
    EXPECT_EQ(end, SearchEnd::normal);
    for (const Block& b : all.blocks) EXPECT_DOUBLE_EQ(b.lambda, std::pow(0.5, b.members.size()));
  }
}

TEST(SearchMoves, NoCandidateLoweringLambdaByOneInTenThousandEndsTheSearch) {
  // Variable 2 has ratio .99995 > .9999 (as a 32-bit float): size 1 is
  // reported, then the search ends as redundant.
  SelectionInput in = makeInput(2, diagonal({1, 99995}), diagonal({1, 5}), 20, 1, 1, 2);
  Work work;
  Recorder rec;
  EXPECT_EQ(searchBestSubsets(in, in.initialOrder, 2, work, rec), SearchEnd::normal);  // n - 1 = 1 reached
  SelectionInput three = makeInput(3, diagonal({1, 99995, 99995}), diagonal({1, 5, 5}), 20, 1, 1, 2);
  Recorder rec3;
  EXPECT_EQ(searchBestSubsets(three, three.initialOrder, 3, work, rec3), SearchEnd::redundant);
  EXPECT_EQ(sizes(rec3), (std::vector<int>{1}));
}

TEST(SearchMoves, AMatrixThatIsNotPositiveDefiniteStopsTheSearchBeforeAnyBlockFromIt) {
  Work work;
  {
    // The starting order puts a copy of variable 1 into the fixed part.
    const std::vector<double> e = {4, 4, 0, 4, 4, 0, 0, 0, 1};
    SelectionInput in = makeInput(3, e, diagonal({1, 1, 1}), 20, 1, 3, 3);
    Recorder rec;
    EXPECT_EQ(searchBestSubsets(in, in.initialOrder, 3, work, rec), SearchEnd::errorNotPositiveDefinite);
    EXPECT_TRUE(rec.blocks.empty());
  }
  {
    // T(1,1) = 1 - 2 < 0: size one takes its ratio -1 and cannot factor it.
    SelectionInput in = makeInput(2, diagonal({1, 1}), diagonal({-2, 0}), 20, 1, 1, 1);
    Recorder rec;
    EXPECT_EQ(searchBestSubsets(in, in.initialOrder, 2, work, rec), SearchEnd::totalNotPositiveDefinite);
    EXPECT_TRUE(rec.blocks.empty());
  }
  {
    // A pool variable with a negative residual in T.
    SelectionInput in = makeInput(3, diagonal({1, 1, 1}), diagonal({1, 1, -1.5}), 20, 1, 1, 2);
    Recorder rec;
    EXPECT_EQ(searchBestSubsets(in, in.initialOrder, 3, work, rec), SearchEnd::totalNotPositiveDefinite);
    EXPECT_TRUE(rec.blocks.empty());
  }
}

}  // namespace
}  // namespace engines::exchange

namespace engines::exchange {
namespace {

TEST(SearchConstants, AreThe32BitFloatsNearestTheirDecimalsWidened) {
  EXPECT_EQ(dependenceTolerance, 1.00000001335143196e-10);
  EXPECT_EQ(redundancyTolerance, 0.99989998340606689453125);
  EXPECT_NE(redundancyTolerance, 0.9999);
}

TEST(SearchMoves, SubsetsOfEqualLambdaUpToRoundingDoNotKeepTheExchangesGoing) {
  // W and T of four records in two groups, one group a single record (found
  // by fuzzing): every pair has lambda 2/3, and the ratios that tie come
  // out a unit in the last place apart, so each exchange seemed to gain and
  // the pairs went round for ever.
  const double e[9] = {0x1.4aaaaaaaaaaaap+4,
                       -0x1.3eaaaaaaaaaaap+6,
                       -0x1.4p+2,
                       -0x1.3eaaaaaaaaaaap+6,
                       0x1.44aaaaaaaaaaap+8,
                       0x1.7p+4,
                       -0x1.4p+2,
                       0x1.7p+4,
                       0x1p+1};
  const double t[9] = {0x1.6p+4,  -0x1.6p+6, -0x1.8p+2, -0x1.6p+6, 0x1.78cp+8,
                       0x1.d4p+4, -0x1.8p+2, 0x1.d4p+4, 0x1.6p+1};
  const ExchangeProblem problem{3, 3, e, t, 2, 1, 1, 2};
  SearchWork work(3);
  int order[3] = {1, 2, 3};
  Recorder rec;
  ASSERT_EQ(engines::exchange::searchBestSubsets(problem, order, 3, work, rec), SearchEnd::normal);
  ASSERT_EQ(rec.blocks.size(), 2u);
  EXPECT_NEAR(rec.blocks[1].lambda, 2.0 / 3.0, 1e-14);
}

}  // namespace
}  // namespace engines::exchange

namespace engines::exchange {
namespace {

TEST(SearchMoves, RoundingNoiseInTiedRatiosOfNearlyDependentVariablesDoesNotKeepTheExchangesGoing) {
  // H = 2E, so every partial lambda is exactly 1/3; E mixes scales of 1e5
  // and 1e-1 with variables 1, 2 and 4 nearly dependent, so the ratios come
  // out up to 1e-10 apart, depending on the fixed part they are computed
  // through.  Measured member by member, each exchange seemed to gain, and
  // a cycle of three subsets went round for ever at every size.
  const std::vector<double>& e = testing::nearlyDependentE;
  std::vector<double> h = e;
  for (double& x : h) x *= 2;
  SelectionInput in = makeInput(6, e, h, 150, 2, 2, 5);
  Work work;
  Recorder rec;
  ASSERT_EQ(searchBestSubsets(in, in.initialOrder, 6, work, rec), SearchEnd::normal);
  ASSERT_EQ(sizes(rec), (std::vector<int>{2, 3, 4, 5}));
  for (const Block& b : rec.blocks)
    EXPECT_NEAR(b.lambda, std::pow(1.0 / 3, b.members.size()), 1e-9) << b.members.size();
}

}  // namespace
}  // namespace engines::exchange
