#include "engines/hitrate/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engines/numeric/power_of_two.h"

namespace engines::hitrate {
namespace {

// The classic program's arrays: fifteen by fifteen, leading dimension 15.
constexpr int ld = 15;
using Matrix15 = double[ld * ld];
using Vector15 = double[ld];
inline double& at(Matrix15& a, int i, int j) { return engines::hitrate::at(a, i, j, ld); }
inline double at(const Matrix15& a, int i, int j) { return engines::hitrate::at(a, i, j, ld); }

struct Square {
  Matrix15 m = {};
  double& operator()(int i, int j) { return at(m, i, j); }
  double operator()(int i, int j) const { return at(m, i, j); }
};

Square diagonal(std::initializer_list<double> values) {
  Square s;
  int i = 1;
  for (double v : values) s(i, i) = v, ++i;
  return s;
}

// The columns of `a` (order n) orthogonalised: the pairs the rotations took
// and the singular values, largest first.
struct Orthogonalised {
  InversionStatus status;
  std::int32_t pairs = 0;
  std::vector<double> singularValues;
};

Orthogonalised orthogonalised(Square& a, int n) {
  Vector15 sv = {};
  Orthogonalised o;
  o.status = orthogonaliseColumns(a.m, sv, static_cast<std::int16_t>(n), ld, &o.pairs);
  o.singularValues.assign(sv, sv + n);
  return o;
}

// The inverse of `a` (order n), row by row.
std::vector<std::vector<double>> inverseOf(Square a, int n) {
  Matrix15 ainv = {}, work = {};
  Vector15 sv = {};
  EXPECT_EQ(invertSymmetric(a.m, ainv, sv, work, static_cast<std::int16_t>(n), ld), InversionStatus::ok);
  std::vector<std::vector<double>> rows(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) rows[static_cast<std::size_t>(i - 1)].push_back(at(ainv, i, j));
  return rows;
}

using Rows = std::vector<std::vector<double>>;

// diag(`values`) orthogonalised takes `pairs` pairs and gives these singular
// values.
void expectOrthogonalisation(std::initializer_list<double> values, std::int32_t pairs,
                             const std::vector<double>& singularValues) {
  Square a = diagonal(values);
  const Orthogonalised o = orthogonalised(a, static_cast<int>(values.size()));
  ASSERT_EQ(o.status, InversionStatus::ok);
  EXPECT_EQ(o.pairs, pairs);
  EXPECT_EQ(o.singularValues, singularValues);
}

TEST(PowerOfTwoScale, BringsAPositiveValueIntoHalfToTwoAndFollowsTheUnits) {
  struct Case {
    double v;
    double scale;
  };
  const double tiny = std::numeric_limits<double>::denorm_min();
  const Case cases[] = {
      {1.0, 1.0},
      {0.5, 1.0},
      {1.999, 1.0},
      {2.0, std::ldexp(1.0, -1)},
      {0.25, 2.0},
      {0.4999, 2.0},
      {3.0, 0.5},
      {1.0e300, std::ldexp(1.0, -498)},
      {1.0e-300, std::ldexp(1.0, 498)},
      {tiny, std::ldexp(1.0, 537)},
      {0.0, 1.0},
      {-4.0, 1.0},
      {std::numeric_limits<double>::infinity(), 1.0},
      {std::numeric_limits<double>::quiet_NaN(), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    const double f = numeric::powerOfTwoScale(c.v);
    EXPECT_EQ(f, c.scale);
    EXPECT_EQ(numeric::powerOfTwoScale(static_cast<long double>(c.v)), c.scale);
    if (c.v > 0.0 && std::isfinite(c.v)) {
      const long double scaled = static_cast<long double>(c.v) * f * f;
      EXPECT_GE(scaled, 0.5L);
      EXPECT_LT(scaled, 2.0L);
      // A variable 2^k times larger: its variance 4^k times, its scale 2^-k times.
      if (c.v > 1.0e-200 && c.v < 1.0e200) {
        for (int k : {-3, -1, 1, 5}) EXPECT_EQ(numeric::powerOfTwoScale(std::ldexp(c.v, 2 * k)), std::ldexp(f, -k));
      }
    }
  }
  // A long double sum of squares beyond the range of doubles is still scaled.
  EXPECT_EQ(numeric::powerOfTwoScale(std::ldexp(1.0L, 2000)), std::ldexp(1.0, -1000));
}

TEST(MatrixProducts, SumInIncreasingIndexOrderWithTheirOwnOrientation) {
  // 1 + 2^54 rounds to 2^54, so the terms (1, 2^54, -2^54) sum to 0 left to
  // right and to 1 in any order that adds the large ones first.
  const double big = std::ldexp(1.0, 54);
  Square a;
  const double rows[3][3] = {{1, big, -big}, {5, 0, 0}, {7, 0, 0}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) a(i, j) = rows[i - 1][j - 1];
  Vector15 ones = {1, 1, 1};
  Vector15 y = {};
  multiply(a.m, ones, y, 3, ld);  // row sums
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 5.0);
  EXPECT_EQ(y[2], 7.0);
  multiplyTransposed(ones, a.m, y, 3, ld);  // column sums
  EXPECT_EQ(y[0], 13.0);
  EXPECT_EQ(y[1], big);
  EXPECT_EQ(y[2], -big);
  Vector15 x = {1, big, -big};
  EXPECT_EQ(dotProduct(ones, x, 3, ld), 0.0f);
}

TEST(MatrixProducts, HonourTheLeadingDimension) {
  // A 2 by 2 block stored with leading dimension 3: (i, j) at (i-1) + 3(j-1).
  Matrix15 a = {};
  a[0] = 1, a[1] = 2, a[3] = 3, a[4] = 4;  // rows (1 3) and (2 4)
  Vector15 x = {10, 100};
  Vector15 y = {};
  multiply(a, x, y, 2, 3);
  EXPECT_EQ(y[0], 310.0);
  EXPECT_EQ(y[1], 420.0);
  multiplyTransposed(x, a, y, 2, 3);
  EXPECT_EQ(y[0], 210.0);
  EXPECT_EQ(y[1], 430.0);
}

TEST(MatrixProducts, DotProductIsRoundedToSinglePrecision) {
  Vector15 y = {1.0 / 3.0};
  Vector15 x = {1.0};
  const float r = dotProduct(y, x, 1, ld);
  EXPECT_EQ(r, 1.0f / 3.0f);
  EXPECT_NE(static_cast<double>(r), 1.0 / 3.0);
}

TEST(Inversion, OrderOneIsTheReciprocalWithoutIteration) {
  Square a;
  a(1, 1) = 4.0;
  Matrix15 ainv = {}, work = {};
  Vector15 sv = {};
  ASSERT_EQ(invertSymmetric(a.m, ainv, sv, work, 1, ld), InversionStatus::ok);
  EXPECT_EQ(at(ainv, 1, 1), 0.25);
  EXPECT_EQ(a(1, 1), 1.0);
}

TEST(Orthogonalisation, IdentityConvergesAfterOnePair) {
  Square a = diagonal({1, 1});
  const Orthogonalised o = orthogonalised(a, 2);
  ASSERT_EQ(o.status, InversionStatus::ok);
  EXPECT_EQ(o.pairs, 1);
  EXPECT_EQ(o.singularValues, (std::vector<double>{1, 1}));
  EXPECT_EQ(a(1, 1), 1.0);
  EXPECT_EQ(a(2, 1), 0.0);
  EXPECT_EQ(a(1, 2), 0.0);
  EXPECT_EQ(a(2, 2), 1.0);

  EXPECT_EQ(inverseOf(diagonal({1, 1}), 2), (Rows{{1, 0}, {0, 1}}));
}

TEST(Orthogonalisation, ShorterColumnFirstIsRotatedBehindTheLongerOne) {
  Square a = diagonal({1, 4});
  const Orthogonalised o = orthogonalised(a, 2);
  ASSERT_EQ(o.status, InversionStatus::ok);
  EXPECT_EQ(o.pairs, 2);  // the rotation, then one pair that needs nothing
  EXPECT_EQ(o.singularValues, (std::vector<double>{4, 1}));
  // Column 1 became (0, 4) and column 2 (-1, 0) before normalisation.
  EXPECT_EQ(a(1, 1) * o.singularValues[0], 0.0);
  EXPECT_EQ(a(2, 1) * o.singularValues[0], 4.0);
  EXPECT_EQ(a(1, 2) * o.singularValues[1], -1.0);
  EXPECT_EQ(a(2, 2) * o.singularValues[1], 0.0);

  EXPECT_EQ(inverseOf(diagonal({1, 4}), 2), (Rows{{1, 0}, {0, 0.25}}));
}

TEST(Orthogonalisation, StopsInMidSweepOnceAFullRunOfPairsNeedsNothing) {
  // Only pair (1, 2) rotates.  Pairs (1, 3) and (2, 3) of the first sweep and
  // (1, 2) of the second then complete three consecutive quiet pairs, so the
  // second sweep stops after its first pair: 4 pairs, not 6.
  expectOrthogonalisation({1, 4, 0.25}, 4, {4, 1, 0.25});
}

TEST(Orthogonalisation, ARotationRestartsTheCountOfQuietPairs) {
  // (1, 2) is quiet, (1, 3) and (2, 3) rotate, and only the three quiet pairs
  // of the second sweep end the iteration: 6 pairs.  Counting on from the
  // first quiet pair would stop after 5.
  expectOrthogonalisation({4, 1, 9}, 6, {9, 4, 1});
}

// The inverse by Gauss-Jordan elimination with partial pivoting in long double.
void gaussJordanInverse(const Square& a, int n, long double inverse[14][14]) {
  long double w[14][28] = {};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) w[i][j] = a(i + 1, j + 1);
    w[i][n + i] = 1;
  }
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(w[r][c]) > std::fabs(w[pivot][c])) pivot = r;
    for (int k = 0; k < 2 * n; ++k) std::swap(w[c][k], w[pivot][k]);
    const long double d = w[c][c];
    for (int k = 0; k < 2 * n; ++k) w[c][k] /= d;
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const long double factor = w[r][c];
      for (int k = 0; k < 2 * n; ++k) w[r][k] -= factor * w[c][k];
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) inverse[i][j] = w[i][n + j];
}

// `a` (order n) inverted by invertSymmetric, and independently by
// elimination.
struct Inverses {
  InversionStatus status = InversionStatus::ok;
  Matrix15 routine = {};
  Vector15 singularValues = {};
  long double elimination[14][14] = {};
};

Inverses inverses(Square a, int n) {
  Inverses inv;
  gaussJordanInverse(a, n, inv.elimination);
  Matrix15 work = {};
  inv.status = invertSymmetric(a.m, inv.routine, inv.singularValues, work, static_cast<std::int16_t>(n), ld);
  return inv;
}

TEST(Inversion, RandomPositiveDefiniteMatricesOfEveryOrder) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (int trial = 0; trial < 20; ++trial) {
    for (int n = 1; n <= 14; ++n) {
      SCOPED_TRACE(::testing::Message() << "order " << n << ", trial " << trial);
      // M M^T / n + I, scaled: positive definite with a moderate condition.
      double m[14][14];
      for (auto& row : m)
        for (double& v : row) v = uniform(random);
      const double scale = std::ldexp(1.0, trial % 7 - 3);
      Square a;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          double sum = 0.0;
          for (int k = 0; k < n; ++k) sum += m[i - 1][k] * m[j - 1][k];
          a(i, j) = scale * (sum / n + (i == j ? 0.2 : 0.0));
        }
      const Inverses inv = inverses(a, n);
      ASSERT_EQ(inv.status, InversionStatus::ok);
      const Matrix15& ainv = inv.routine;
      const auto& expected = inv.elimination;
      long double largest = 0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(expected[i][j]));
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
          EXPECT_NEAR(static_cast<double>(at(ainv, i, j)), static_cast<double>(expected[i - 1][j - 1]),
                      static_cast<double>(largest) * 1e-8)
              << "(" << i << ", " << j << ")";
      for (int j = 2; j <= n; ++j) EXPECT_GE(inv.singularValues[j - 2], inv.singularValues[j - 1]);
      // The inverse times the input is the identity.
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          double sum = 0.0;
          for (int k = 1; k <= n; ++k) sum += at(ainv, i, k) * a(k, j);
          EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-8);
        }
    }
  }
}

// D Q diag(eigenvalues) Q^T D with Q a random rotation and D = diag(scales):
// a covariance matrix of variables measured in units `scales` apart whose
// correlations have the given eigenvalues.
Square scaledCovariance(const std::vector<double>& eigenvalues, const std::vector<double>& scales, unsigned seed) {
  const int n = static_cast<int>(eigenvalues.size());
  std::mt19937 random(seed);
  std::normal_distribution<double> normal;
  long double q[14][14];
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) q[i][j] = normal(random);
    for (int k = 0; k < j; ++k) {
      long double dot = 0;
      for (int i = 0; i < n; ++i) dot += q[i][j] * q[i][k];
      for (int i = 0; i < n; ++i) q[i][j] -= dot * q[i][k];
    }
    long double length = 0;
    for (int i = 0; i < n; ++i) length += q[i][j] * q[i][j];
    for (int i = 0; i < n; ++i) q[i][j] /= std::sqrt(length);
  }
  Square a;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      long double sum = 0;
      for (int k = 0; k < n; ++k) sum += q[i][k] * eigenvalues[k] * q[j][k];
      a(i + 1, j + 1) = static_cast<double>(sum * scales[i] * scales[j]);
    }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j < i; ++j) a(j, i) = a(i, j);
  return a;
}

struct ScaleCase {
  const char* name;
  std::vector<double> eigenvalues;
  std::vector<double> scales;
};

TEST(Inversion, AccurateWhateverTheUnitsOfTheVariablesAndNearSingular) {
  // The inverse is judged against elimination in long double, relative to
  // its largest element: a threshold of the rotations that were absolute, or
  // a matrix left unscaled, would leave the short columns (small variances,
  // a cluster of small eigenvalues) unrotated, and these errors near 1.
  const std::vector<double> ones(14, 1.0);
  const ScaleCase cases[] = {
      {"units 1e-6 to 1e6", {3, 2, 1.5, 1, 0.8, 0.5, 0.3}, {1e-6, 1e6, 1e-3, 1e3, 1, 1e-5, 1e5}},
      {"one variable in large units", {2, 1, 0.5, 0.2}, {1, 1, 1e-5, 1}},
      {"eigenvalues 1e-8 in a cluster", {5, 1e-8, 1.2e-8, 1.5e-8, 2e-8}, {1, 1, 1, 1, 1}},
      {"eigenvalues down to 1e-12", {4, 1e-12, 3e-12, 1e-10, 1e-9}, {1, 1, 1, 1, 1}},
      {"both, order 14",
       {9, 2, 1, 1, 1, 0.5, 0.5, 1e-8, 2e-8, 3e-8, 4e-8, 5e-8, 6e-8, 7e-8},
       {1e-6, 1e6, 1, 1e3, 1e-3, 10, 0.1, 1e5, 1e-5, 1e2, 1e-2, 1e4, 1e-4, 1}},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.eigenvalues.size());
    const Inverses inv = inverses(scaledCovariance(c.eigenvalues, c.scales, 11), n);
    ASSERT_EQ(inv.status, InversionStatus::ok);
    const Matrix15& ainv = inv.routine;
    const auto& expected = inv.elimination;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        // Relative to the row's and the column's scale: the inverse of a
        // matrix in mixed units spans many orders of magnitude.
        const long double size = std::sqrt(std::fabs(expected[i - 1][i - 1] * expected[j - 1][j - 1]));
        EXPECT_NEAR(static_cast<double>(at(ainv, i, j) / size), static_cast<double>(expected[i - 1][j - 1] / size),
                    1e-4)
            << "(" << i << ", " << j << ")";
      }
  }
}

TEST(Inversion, ZeroSingularValueIsReportedNotDividedBy) {
  // A variable without within-group variation: its row and column are zero.
  Square a;
  a(1, 1) = 2.0, a(1, 2) = 0.5, a(2, 1) = 0.5, a(2, 2) = 1.0;
  Matrix15 ainv = {}, work = {};
  Vector15 sv = {};
  EXPECT_EQ(invertSymmetric(a.m, ainv, sv, work, 3, ld), InversionStatus::singular);
  EXPECT_EQ(sv[2], 0.0);

  Square zero1;
  EXPECT_EQ(invertSymmetric(zero1.m, ainv, sv, work, 1, ld), InversionStatus::singular);
  Square zero2;
  EXPECT_EQ(invertSymmetric(zero2.m, ainv, sv, work, 2, ld), InversionStatus::singular);
}

TEST(Inversion, InputThatCannotConvergeEndsAtTheSweepCap) {
  Square a = diagonal({1, 2, 3});
  a(2, 3) = a(3, 2) = std::numeric_limits<double>::quiet_NaN();
  a(1, 1) = 1.0;
  Vector15 sv = {};
  std::int32_t pairs = 0;
  EXPECT_EQ(orthogonaliseColumns(a.m, sv, 3, ld, &pairs), InversionStatus::noConvergence);
  EXPECT_EQ(pairs, 3 * maximumSweeps);
}

}  // namespace
}  // namespace engines::hitrate
