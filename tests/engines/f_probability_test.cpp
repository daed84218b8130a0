// The tail probability of the reported F ratio against exact values of the
// F and t distributions (computed by numerical integration) and the points
// the approximations are known to reach.
#include "engines/exchange/f_probability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/harness/test_names.h"

namespace engines::exchange {
namespace {

struct TailCase {
  double f, df1, df2;
  double expected;   // what the approximation gives (or the exact value)
  double tolerance;  // around `expected`
};

class FTail : public ::testing::TestWithParam<TailCase> {};

std::string caseName(const ::testing::TestParamInfo<TailCase>& info) {
  const TailCase& c = info.param;
  return harness::testName("F " + harness::shortest(c.f) + " with " + harness::shortest(c.df1) + " and " +
                           harness::shortest(c.df2));
}

TEST_P(FTail, MatchesKnownProbability) {
  const TailCase& c = GetParam();
  const float p = fRatioTailProbability(c.f, c.df1, c.df2);
  EXPECT_NEAR(p, c.expected, c.tolerance) << "F = " << c.f << " with " << c.df1 << " and " << c.df2 << " d.f.";
}

INSTANTIATE_TEST_SUITE_P(Cases, FTail,
                         ::testing::Values(
                             // General case; the exact value of the first is .004135, the
                             // approximation gives .00406.
                             TailCase{5.0, 3, 50, 0.00406, 0.000005},
                             // F below 1: negative z, probability above one half (exact .895897).
                             TailCase{0.2, 3, 50, 0.896, 0.0005},
                             TailCase{2.0, 4, 10, 0.17053, 0.002},  // exact .170527
                             // One degree of freedom for hypothesis: Student's t (exact .054625).
                             TailCase{4.0, 1, 30, 0.0546, 0.00005},
                             // One and one: exact, 1 - (2/pi) atan(sqrt 3) = 1/3.
                             TailCase{3.0, 1, 1, 1.0 / 3.0, 1e-7}, TailCase{1.0, 1, 1, 0.5, 1e-7},
                             // One degree of freedom for error: the t approximation with 1/F,
                             // taken from 1 (exact P(F(5,1) > 4) = .361701).
                             TailCase{4.0, 5, 1, 0.3617, 0.003},
                             // Degrees of freedom a little off integers still select the case
                             // by their integer part plus 0.1.
                             TailCase{4.0, 0.95, 30, 0.0546, 0.0002}),
                         caseName);

TEST(FTail, DegreesOfFreedomOneForErrorAreTheComplementOfTheSwappedRatio) {
  // P(F(d1,1) > x) = 1 - P(F(1,d1) > 1/x): both sides use the same t
  // approximation, so they agree to float precision.
  for (double x : {0.5, 2.0, 7.5}) {
    const float direct = fRatioTailProbability(x, 6, 1);
    const float swapped = fRatioTailProbability(1.0 / x, 1, 6);
    EXPECT_NEAR(direct, 1.0f - swapped, 2e-7) << x;
  }
}

TEST(FTail, FallsWithTheRatioAndStaysAProbability) {
  for (auto [df1, df2] : {std::pair{3.0, 50.0}, {1.0, 30.0}, {4.0, 1.0}, {1.0, 1.0}, {12.0, 200.0}}) {
    float previous = 1.0f;
    for (double f = 0.05; f < 60; f *= 1.3) {
      const float p = fRatioTailProbability(f, df1, df2);
      EXPECT_GE(p, 0.0f);
      EXPECT_LE(p, 1.0f);
      EXPECT_LE(p, previous + 1e-6f) << "F = " << f << " with " << df1 << " and " << df2;
      previous = p;
    }
  }
}

TEST(FTail, StaysAProbabilityFarOutInBothTails) {
  // F from the smallest a ratio just below 1 can give to beyond 1E18, where
  // the terms of the approximation would cancel to rounding noise.
  for (auto [df1, df2] : {std::pair{2.0, 2.0}, {3.0, 50.0}, {20.0, 2.0}, {1.0, 4.0}, {4.0, 1.0}}) {
    float previous = 1.0f;
    for (double f = 1e-30; f < 1e30; f *= 10) {
      const float p = fRatioTailProbability(f, df1, df2);
      EXPECT_GE(p, 0.0f) << "F = " << f << " with " << df1 << " and " << df2;
      EXPECT_LE(p, previous) << "F = " << f << " with " << df1 << " and " << df2;
      previous = p;
    }
    EXPECT_EQ(fRatioTailProbability(1e-20, df1, df2), 1.0f);
    EXPECT_LT(fRatioTailProbability(1e25, df1, df2), 1e-6f);
  }
}

TEST(FTail, EndsOfTheRangeGiveTheExactLimitsNotAMadeUpValue) {
  const double inf = std::numeric_limits<double>::infinity();
  for (auto [df1, df2] : {std::pair{3.0, 50.0}, {1.0, 30.0}, {4.0, 1.0}, {1.0, 1.0}}) {
    EXPECT_EQ(fRatioTailProbability(0.0, df1, df2), 1.0f);
    EXPECT_EQ(fRatioTailProbability(inf, df1, df2), 0.0f);
    EXPECT_TRUE(std::isnan(fRatioTailProbability(std::nan(""), df1, df2)));
  }
}

TEST(NormalUpperTail, AgreesWithTheNormalDistribution) {
  // Exact values; the approximation is good to 7.5E-8 (plus the 32-bit
  // constants).
  EXPECT_NEAR(normalUpperTail(0.0), 0.5, 1e-7);
  EXPECT_NEAR(normalUpperTail(1.96), 0.0249978951, 1e-7);
  EXPECT_NEAR(normalUpperTail(1.0), 0.1586552539, 1e-7);
  EXPECT_NEAR(normalUpperTail(3.0), 0.0013498980, 1e-7);
  EXPECT_NEAR(normalUpperTail(-1.0), 1 - 0.1586552539, 1e-7);
  EXPECT_EQ(normalUpperTail(-2.5), 1.0 - normalUpperTail(2.5));
}

}  // namespace
}  // namespace engines::exchange
