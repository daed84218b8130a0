#include "engines/hitrate/leave_one_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "tests/engines/two_groups.h"

namespace engines::hitrate {
namespace {

using testing::buildTwoGroups;
using testing::evaluateOneByOne;
using testing::randomSubjects;
using testing::Reference;
using testing::Subject;
using testing::TwoGroups;

std::vector<int> variablesOf(int subset, int p) {
  std::vector<int> v;
  for (int i = 1; i <= p; ++i)
    if (subset & (1 << (i - 1))) v.push_back(i);
  return v;
}

// The evaluation of the search: the prepared subjects and one work space.
struct Evaluator {
  HitRateData data;
  HitRateWorkspace workspace;
  void prepare(const TwoGroups& groups) { prepareHitRate(data, groups.statistics, groups.subjects, groups.cut); }
};

std::unique_ptr<Evaluator> evaluatorFor(const TwoGroups& groups) {
  auto evaluator = std::make_unique<Evaluator>();
  evaluator->prepare(groups);
  return evaluator;
}

struct Evaluated {
  Evaluation outcome;
  std::vector<int> variables;
  int hits[2] = {};
  std::vector<double> scores;
  std::vector<ScoreTrace> traces;
};

Evaluated evaluateFast(Evaluator& evaluator, int subset, int p, int n) {
  Evaluated e;
  e.scores.assign(n, 0.0);
  e.traces.assign(n, ScoreTrace{});
  e.variables = variablesOf(subset, p);
  e.outcome = evaluateSubset(evaluator.data, evaluator.workspace, e.variables.data(),
                             static_cast<int>(e.variables.size()), e.hits, e.scores.data(), e.traces.data());
  return e;
}

std::uint64_t bits(double f) {
  std::uint64_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The score of subject `left` refitted from scratch without it: both means
// and the pooled covariance (divisor N - 3) of the other subjects, in long
// double, and the linear system solved by elimination.
long double refitScore(const TwoGroups& data, const std::vector<int>& variables, int left) {
  const int k = static_cast<int>(variables.size());
  long double mean[2][14] = {};
  int count[2] = {};
  for (int n = 0; n < static_cast<int>(data.list.size()); ++n) {
    if (n == left) continue;
    const Subject& s = data.list[n];
    ++count[s.group - 1];
    for (int c = 0; c < k; ++c) mean[s.group - 1][c] += s.values[variables[c] - 1];
  }
  for (int g = 0; g < 2; ++g)
    for (int c = 0; c < k; ++c) mean[g][c] /= count[g];
  long double system[14][15] = {};
  for (int n = 0; n < static_cast<int>(data.list.size()); ++n) {
    if (n == left) continue;
    const Subject& s = data.list[n];
    for (int r = 0; r < k; ++r)
      for (int c = 0; c < k; ++c)
        system[r][c] += (s.values[variables[r] - 1] - mean[s.group - 1][r]) *
                        (s.values[variables[c] - 1] - mean[s.group - 1][c]) / (data.list.size() - 3.0L);
  }
  const Subject& subject = data.list[left];
  for (int r = 0; r < k; ++r) system[r][k] = subject.values[variables[r] - 1] - (mean[0][r] + mean[1][r]) / 2;
  for (int c = 0; c < k; ++c) {
    int pivot = c;
    for (int r = c + 1; r < k; ++r)
      if (std::fabs(system[r][c]) > std::fabs(system[pivot][c])) pivot = r;
    std::swap(system[c], system[pivot]);
    for (int r = 0; r < k; ++r) {
      if (r == c) continue;
      const long double factor = system[r][c] / system[c][c];
      for (int j = c; j <= k; ++j) system[r][j] -= factor * system[c][j];
    }
  }
  long double score = 0;
  for (int c = 0; c < k; ++c) score += (mean[0][c] - mean[1][c]) * system[c][k] / system[c][c];
  return score;
}

// Random data whose variable i is multiplied by scale[i] and shifted by
// offset[i] times its spread: other units, another origin.
std::vector<Subject> rescaled(std::vector<Subject> list, const std::vector<double>& scale,
                              const std::vector<double>& offset) {
  for (Subject& s : list)
    for (std::size_t i = 0; i < s.values.size(); ++i) s.values[i] = s.values[i] * scale[i] + offset[i] * scale[i];
  return list;
}

struct UnitsCase {
  const char* name;
  std::vector<double> scale;
  std::vector<double> offset;
};

TEST(LeaveOneOut, EveryScoreMatchesARefitWithoutTheSubjectWhateverTheUnits) {
  const int p = 4;
  const UnitsCase cases[] = {
      {"as generated", {1, 1, 1, 1}, {0, 0, 0, 0}},
      {"units 1e-6 to 1e6", {1e-6, 1e6, 1e-3, 1e3}, {0, 0, 0, 0}},
      {"one variable far smaller", {1, 1, 1e-5, 1}, {0, 0, 0, 0}},
      {"offsets of a million spreads", {1, 1, 1, 1}, {1e6, -1e6, 3e6, 0}},
      {"both", {1e5, 1e-5, 1, 1e3}, {1e6, 0, 1e6, 1e6}},
  };
  for (const UnitsCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = std::make_unique<TwoGroups>();
    buildTwoGroups(*data, p, rescaled(randomSubjects(p, 9, 7, 17), c.scale, c.offset));
    auto context = evaluatorFor(*data);
    const int n = data->statistics.subjectCount;
    for (int subset = 1; subset < (1 << p); ++subset) {
      const std::vector<int> variables = variablesOf(subset, p);
      const Evaluated fast = evaluateFast(*context, subset, p, n);
      ASSERT_EQ(fast.outcome, Evaluation::counted);
      for (int left = 0; left < n; ++left) {
        const double expected = static_cast<double>(refitScore(*data, variables, left));
        EXPECT_NEAR(fast.scores[left], expected, 1e-6 * std::max(1.0, std::fabs(expected)))
            << "subset " << subset << ", subject " << left + 1;
      }
    }
  }
}

TEST(LeaveOneOut, NearlyCollinearVariablesAreCountedAsTheRefitCountsThem) {
  // Five standardised variables that differ from a common one by small
  // amounts (correlations near 1 - spread^2), the groups apart only in those
  // amounts: the eigenvalues of the correlation matrix run down to about
  // spread^2 / 5, still far from singular in double precision.
  for (double spread : {1e-4, 1e-5, 3e-6}) {
    SCOPED_TRACE(::testing::Message() << "spread " << spread);
    const int p = 5;
    std::mt19937 random(5);
    std::normal_distribution<double> normal;
    std::vector<Subject> list;
    for (int g = 1; g <= 2; ++g)
      for (int k = 0; k < 10; ++k) {
        Subject s{std::vector<double>(p), g};
        const double common = normal(random);
        for (int i = 0; i < p; ++i) s.values[i] = common + spread * (normal(random) + (g == 1 ? 0.7 * (i % 2) : 0.0));
        list.push_back(s);
      }
    for (int i = 0; i < p; ++i) {
      double mean = 0, squares = 0;
      for (const Subject& s : list) mean += s.values[i] / 20;
      for (const Subject& s : list) squares += (s.values[i] - mean) * (s.values[i] - mean);
      for (Subject& s : list) s.values[i] = (s.values[i] - mean) / std::sqrt(squares / 19);
    }
    auto data = std::make_unique<TwoGroups>();
    buildTwoGroups(*data, p, list);
    auto context = evaluatorFor(*data);
    for (int subset = 1; subset < (1 << p); ++subset) {
      const std::vector<int> variables = variablesOf(subset, p);
      const Evaluated fast = evaluateFast(*context, subset, p, 20);
      ASSERT_EQ(fast.outcome, Evaluation::counted) << "subset " << subset;
      int hits[2] = {};
      for (int left = 0; left < 20; ++left) {
        const long double score = refitScore(*data, variables, left);
        if (list[left].group == 1 ? score > 0 : score <= 0) ++hits[list[left].group - 1];
      }
      EXPECT_EQ(fast.hits[0], hits[0]) << "subset " << subset;
      EXPECT_EQ(fast.hits[1], hits[1]) << "subset " << subset;
    }
  }
}

TEST(LeaveOneOut, SideBySideEvaluationIsBitIdenticalToOneByOne) {
  struct Case {
    int p, n1, n2;
    double cut;
    int stride;  // evaluate every stride-th subset
  };
  const Case cases[] = {
      {7, 45, 38, 0.0, 1},
      {5, 8, 16, std::log(0.8 / 0.2), 1},
      {3, 2, 3, std::log(0.3 / 0.7), 1},
      {14, 500, 500, 0.0, 211},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "p " << c.p << ", N1 " << c.n1 << ", N2 " << c.n2);
    auto data = std::make_unique<TwoGroups>();
    buildTwoGroups(*data, c.p, randomSubjects(c.p, c.n1, c.n2, 1000 + c.p), c.cut);
    auto context = evaluatorFor(*data);
    const int n = data->statistics.subjectCount;
    int compared = 0;
    for (int subset = 1; subset < (1 << c.p); subset += c.stride) {
      const Reference reference = evaluateOneByOne(*data, context->data, variablesOf(subset, c.p));
      // Both vector widths, whichever this processor picks by itself.
      context->data.vectorLanes = subset % 2 == 0 ? 2 : 0;
      const Evaluated fast = evaluateFast(*context, subset, c.p, n);
      ASSERT_EQ(fast.outcome, reference.outcome) << "subset " << subset;
      if (reference.outcome == Evaluation::leftOut) continue;
      ++compared;
      EXPECT_EQ(fast.hits[0], reference.hits[0]) << "subset " << subset;
      EXPECT_EQ(fast.hits[1], reference.hits[1]) << "subset " << subset;
      // Every bit of the scores and of the double sums behind them (a
      // difference there would only now and then reach a rounded score).
      for (int m = 0; m < n; ++m) {
        ASSERT_EQ(bits(fast.scores[m]), bits(reference.scores[m])) << "subset " << subset << ", subject " << m + 1;
        ASSERT_EQ(fast.traces[m].quadraticForm, reference.traces[m].quadraticForm) << subset << ", " << m + 1;
        ASSERT_EQ(fast.traces[m].product, reference.traces[m].product) << subset << ", " << m + 1;
      }
    }
    EXPECT_GT(compared, 0);
  }
}

// Group one {1, 3, 8} (mean 4), group two {3, 5, -2} (mean 2).  Without 8,
// group one's mean is 2, and without -2 group two's is 4: for both subjects
// the mean difference without them is exactly 0, and so is their score.
std::vector<Subject> zeroScoreSubjects() { return {{{1}, 1}, {{3}, 1}, {{8}, 1}, {{3}, 2}, {{5}, 2}, {{-2}, 2}}; }

TEST(ClassificationRule, AScoreEqualToTheCutCountsForGroupTwo) {
  auto data = std::make_unique<TwoGroups>();
  buildTwoGroups(*data, 1, zeroScoreSubjects());
  auto context = evaluatorFor(*data);
  const Evaluated e = evaluateFast(*context, 1, 1, 6);
  ASSERT_EQ(e.outcome, Evaluation::counted);
  EXPECT_EQ(e.scores[2], 0.0f);
  EXPECT_EQ(e.scores[5], 0.0f);
  // The four others lie on their own group's side of the midpoint.
  for (int m : {0, 1}) EXPECT_LT(e.scores[m], 0.0f) << m;
  EXPECT_GT(e.scores[3], 0.0f);
  EXPECT_GT(e.scores[4], 0.0f);
  // Subjects 1 and 2 score below 0 though in group one (misses), 8 scores 0
  // (a miss for group one); 3 and 5 of group two score above 0 (misses), -2
  // scores 0 (a hit for group two).
  EXPECT_EQ(e.hits[0], 0);
  EXPECT_EQ(e.hits[1], 1);
}

TEST(ClassificationRule, UnequalPriorsMoveTheCutToTheLogOfTheirRatio) {
  const int p = 3;
  const double cut = std::log(0.8 / 0.2);  // ln 4
  auto equal = std::make_unique<TwoGroups>();
  auto unequal = std::make_unique<TwoGroups>();
  const std::vector<Subject> list = randomSubjects(p, 40, 40, 99);
  buildTwoGroups(*equal, p, list, 0.0);
  buildTwoGroups(*unequal, p, list, cut);
  const Evaluated atZero = evaluateFast(*evaluatorFor(*equal), 0b111, p, 80);
  const Evaluated atLn4 = evaluateFast(*evaluatorFor(*unequal), 0b111, p, 80);
  ASSERT_EQ(atZero.outcome, Evaluation::counted);
  ASSERT_EQ(atLn4.outcome, Evaluation::counted);
  // Group one loses the subjects scoring in (0, ln 4]; group two gains them.
  int between[2] = {};
  for (int m = 0; m < 80; ++m) {
    EXPECT_EQ(bits(atZero.scores[m]), bits(atLn4.scores[m]));
    if (atZero.scores[m] > 0.0f && atZero.scores[m] <= cut) ++between[list[m].group - 1];
  }
  ASSERT_GT(between[0] + between[1], 0);
  EXPECT_EQ(atLn4.hits[0], atZero.hits[0] - between[0]);
  EXPECT_EQ(atLn4.hits[1], atZero.hits[1] + between[1]);
}

TEST(LeftOutSubsets, AVariableWithoutWithinGroupVariationCannotBeInverted) {
  // Variable 2 is 1 throughout group one and 3 throughout group two.  Whole
  // numbers and groups of 8 keep every sum and mean exact, so its covariances
  // come out exactly zero (with rounding they would only be tiny, and such a
  // nearly singular subset is counted like any other).
  std::vector<Subject> list = randomSubjects(3, 8, 8, 3);
  for (Subject& s : list) {
    for (double& v : s.values) v = std::round(4 * v);
    s.values[1] = s.group == 1 ? 1.0 : 3.0;
  }
  auto data = std::make_unique<TwoGroups>();
  buildTwoGroups(*data, 3, list);
  for (int j = 1; j <= 3; ++j) ASSERT_EQ(data->statistics.covariance(2, j), 0.0);
  auto context = evaluatorFor(*data);
  for (int subset = 1; subset < 8; ++subset) {
    const Evaluated e = evaluateFast(*context, subset, 3, 16);
    EXPECT_EQ(e.outcome, (subset & 2) ? Evaluation::leftOut : Evaluation::counted) << subset;
  }
}

TEST(LeftOutSubsets, ASubjectWhoseRemovalLeavesTheCovarianceSingular) {
  // Variable 1 varies only in group one, which has two subjects: without
  // either of them the pooled variance is 0, and den = 1 - f Q is exactly 0.
  const std::vector<Subject> list = {{{0, 1.5}, 1}, {{2, 0.5}, 1}, {{5, 2.0}, 2}, {{5, 1.0}, 2}, {{5, 3.5}, 2}};
  auto data = std::make_unique<TwoGroups>();
  buildTwoGroups(*data, 2, list);
  auto context = evaluatorFor(*data);
  const Evaluated one = evaluateFast(*context, 0b01, 2, 5);
  EXPECT_EQ(one.outcome, Evaluation::leftOut);
  EXPECT_EQ(evaluateOneByOne(*data, context->data, {1}).outcome, Evaluation::leftOut);
  const Evaluated two = evaluateFast(*context, 0b10, 2, 5);
  EXPECT_EQ(two.outcome, Evaluation::counted);
}

}  // namespace
}  // namespace engines::hitrate
