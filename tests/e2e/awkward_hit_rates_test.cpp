// The leave-one-out hit rates of awkward but real kinds of data, against
// the exact counts of a refit without each subject in rational arithmetic:
// an undeclared missing-value code far out among ordinary values, a total
// with a typo in one record, a variable that separates the groups by
// millions of standard deviations, and nearly collinear variables far from
// their origin.  predsel hitrate and hitrankr both.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/e2e/awkward_data.h"

namespace {

using awkward::HitTable;
using awkward::Records;

// Ordinary flower-like measurements of two groups of 50, in tenths of a
// millimetre.
Records flowers(unsigned seed) {
  Records records =
      awkward::normalGroups(seed, {50, 50}, {{5.9, 2.8, 4.3, 1.3}, {6.6, 3.0, 5.5, 2.0}}, {0.5, 0.3, 0.5, 0.2});
  for (awkward::Record& r : records)
    for (double& x : r.x) x = std::round(x * 1e4) / 1e4;
  return records;
}

void expectExactCounts(const Records& records, const char* what) {
  SCOPED_TRACE(what);
  const HitTable exact = awkward::exactHits(records);
  EXPECT_EQ(awkward::predselHits(records, awkward::namesOf(records.front().x.size())), exact) << "predsel hitrate";
  const harness::RunResult classic = awkward::runHitrankr(records);
  EXPECT_EQ(classic.exitStatus, 0) << classic.error;
  EXPECT_EQ(awkward::hitrankrHits(classic), exact) << "hitrankr";
}

struct Outlier {
  const char* name;
  double value;  // of variable 4 in one record of group one (its values lie near 1.3, spread 0.2)
};

class UndeclaredMissingCode : public ::testing::TestWithParam<Outlier> {};

TEST_P(UndeclaredMissingCode, LeavesNoSubsetOutAndCountsEveryOneExactly) {
  // Removing the record leaves the covariance far from singular, so every
  // subset has exact counts; the quadratic form of the correction for its
  // removal lies within 1e-10 (at 1e5 spreads) of 1 / f, which 32 bits
  // cannot tell from it.  Whether rounding it to 32 bits left den above or
  // below 0 depended on the value and the records: a few of each.
  for (unsigned seed = 21; seed <= 22; ++seed)
    for (double scale : {1.0, 0.5531, 0.123}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", value " << GetParam().value * scale);
      Records records = flowers(seed);
      for (awkward::Record& r : records)
        if (r.group == 0) {
          r.x[3] = GetParam().value * scale;
          break;
        }
      ASSERT_EQ(awkward::exactHits(records).size(), 15u);
      expectExactCounts(records, GetParam().name);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, UndeclaredMissingCode,
                         ::testing::Values(Outlier{"code_99999", 99999}, Outlier{"1e16_spreads", 2e15}),
                         [](const ::testing::TestParamInfo<Outlier>& info) { return std::string(info.param.name); });

TEST(UndeclaredMissingCode, TheRulesLeaveOneOutTableCountsWhatTheSearchCounts) {
  // predsel rule's leave-one-out table of the four variables, where one
  // record holds a value 1e16 spreads out: the closed form's removal share
  // of that record is about 1e-30, below its rounding, and the record was
  // taken as one whose removal leaves the covariance singular.  Refitted
  // without it, it is classified, and the table holds the exact hits, those
  // the hit-rate search lists.
  for (unsigned seed = 21; seed <= 22; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Records records = flowers(seed);
    for (awkward::Record& r : records)
      if (r.group == 0) {
        r.x[3] = 2e15;
        break;
      }
    const std::pair<int, int> exact = awkward::exactHits(records).at({1, 2, 3, 4});
    const harness::RunResult r = harness::runWithFiles(
        "predsel", {"rule", "data.csv", "--group", "group", "--groups", "g1,g2", "--json", "rule.json"},
        {{"data.csv", awkward::csvOf(records, awkward::namesOf(4))}});
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    const nlohmann::json without = nlohmann::json::parse(harness::fileLeft(r, "rule.json"))["leave_one_out"];
    EXPECT_EQ(without["not_classified"]["singular_without"], 0);
    EXPECT_EQ(without["table"][0][0], exact.first);
    EXPECT_EQ(without["table"][1][1], exact.second);
  }
}

TEST(TotalWithATypo, SubsetsSingularWithoutTheRecordAreLeftOutTheOthersCountedExactly) {
  // Variable 3 is variable 1 plus variable 2 (on a grid of sixteenths, so
  // the sums are exact) in every record but one: without that record the
  // covariance of any subset holding all three is exactly singular, and it
  // has no hit counts, however far the typo is off.
  for (unsigned seed = 12; seed <= 15; ++seed)
    for (double typo : {1.0 / 16, 1.0, 64.0}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", typo " << typo);
      Records records = seed % 2 == 0
                            ? flowers(seed)
                            : awkward::normalGroups(seed, {30, 30}, {{5.9, 2.8, 4.3, 1.3}, {6.6, 3.0, 5.5, 2.0}},
                                                    {0.5, 0.3, 0.5, 0.2});
      for (awkward::Record& r : records) {
        r.x[0] = std::round(r.x[0] * 16) / 16;
        r.x[1] = std::round(r.x[1] * 16) / 16;
        r.x[2] = r.x[0] + r.x[1];
      }
      records[7].x[2] += typo;
      ASSERT_EQ(awkward::exactHits(records).size(), 13u);  // without {1,2,3} and {1,2,3,4}
      expectExactCounts(records, "typo");
    }
}

TEST(StrongSeparator, FarApartGroupsAreCountedExactlyAndTheirCovarianceRight) {
  // Variable 1 separates the groups by a million and by ten million of its
  // spreads; the others overlap.  Sums about one origin for both groups
  // lost the within-group variance to cancellation.
  for (double apart : {1e6, 1e7}) {
    SCOPED_TRACE(::testing::Message() << apart << " spreads apart");
    Records records = flowers(13);
    for (awkward::Record& r : records)
      if (r.group == 1) r.x[0] += apart * 0.5;
    expectExactCounts(records, "separator");
    // The pooled within-group variance of variable 1, as hitrankr prints it.
    const exact::Rational variance = exact::sscp(exact::groupSums(records, {0}, 2)).first[0][0] / 98;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%10.4f", exact::toDouble(variance));
    std::string field = expected;
    if (field.find(" 0.") != std::string::npos) field.replace(field.find(" 0."), 3, "  .");
    const std::string output = awkward::runHitrankr(records).output;
    const std::size_t matrix = output.find("WITHIN-GROUP COVARIANCE MATRIX");
    ASSERT_NE(matrix, std::string::npos);
    EXPECT_EQ(output.substr(output.find("\n    1", matrix) + 6, 10), field);
  }
}

TEST(FarFromTheOrigin, NearlyCollinearVariablesAreCountedExactly) {
  // Five variables that differ from a common one by small amounts (the
  // eigenvalues of their correlation matrix down to about 1e-11), each 1e8
  // of its spreads from 0: the mean difference formed from means of that
  // size lost digits the scores of subjects near the cut need.
  for (unsigned seed = 14; seed <= 17; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    Records records;
    for (int g = 0; g < 2; ++g)
      for (int n = 0; n < 40; ++n) {
        awkward::Record r;
        r.group = g;
        const double common = normal(random);
        for (int j = 0; j < 5; ++j) r.x.push_back(common + 1e-5 * (normal(random) + (g == 0 ? 0.3 * (j % 2) : 0.0)));
        records.push_back(r);
      }
    std::shuffle(records.begin(), records.end(), random);
    for (awkward::Record& r : records)
      for (double& x : r.x) x = 1e8 + x;
    expectExactCounts(records, "offset");
  }
}

// Two variables whose pooled within-group correlation matrix has its
// smallest eigenvalue 1.2e-13 of its largest, just above what counts as
// singular, and a third: in any units the pair is counted.  Judged on the
// matrix scaled by powers of two, whose eigenvalues differ from the
// correlation matrix's by up to a factor of 4, the pair was left out in
// one unit and counted in another (its variances 1.9 and 0.55, times 1.4^2).
Records nearlySingularPair() {
  Records records = awkward::normalGroups(31, {40, 40}, {{0, 0, 0}, {1.0, 0.5, 0.3}}, {std::sqrt(1.9), 1.0, 1.0}, 0.0);
  // Pooled within-group sums of x (variable 1) and w (variable 2).
  long double mean[2][2] = {}, sxx = 0, sxw = 0, sww = 0;
  for (const awkward::Record& r : records)
    for (int j = 0; j < 2; ++j) mean[r.group][j] += r.x[static_cast<std::size_t>(j)] / 40.0L;
  for (const awkward::Record& r : records) {
    const long double dx = r.x[0] - mean[r.group][0], dw = r.x[1] - mean[r.group][1];
    sxx += dx * dx;
    sxw += dx * dw;
    sww += dw * dw;
  }
  // x rescaled to a pooled variance of 1.9 (divisor 78); y = c x + e w:
  // 1 - rho^2 = e^2 (sxx sww - sxw^2) / (sxx syy), the eigenvalue ratio
  // (1 - rho) / (1 + rho), nearly a quarter of it.
  const long double scale = std::sqrt(1.9L * 78 / sxx);
  sxx *= scale * scale;
  sxw *= scale;
  const long double c = std::sqrt(0.55L / 1.9L);
  const long double e = std::sqrt(4 * 1.2e-13L * sxx * c * c * sxx / (sxx * sww - sxw * sxw));
  for (awkward::Record& r : records) {
    const long double x = r.x[0] * scale;
    r.x[0] = static_cast<double>(x);
    r.x[1] = static_cast<double>(c * x + e * r.x[1]);
  }
  return records;
}

TEST(Units, ANearlySingularPairIsCountedInAnyUnits) {
  const Records records = nearlySingularPair();
  const std::vector<std::string> names = awkward::namesOf(3);
  for (double unit : {1.0, 1.4, 1e-3, 1e5}) {
    SCOPED_TRACE(::testing::Message() << "unit " << unit);
    Records scaled = records;
    for (awkward::Record& r : scaled)
      for (double& x : r.x) x *= unit;
    const HitTable hits = awkward::predselHits(scaled, names);
    EXPECT_EQ(hits.size(), 7u);
    EXPECT_EQ(hits.count({1, 2}), 1u);
    EXPECT_EQ(hits.count({1, 2, 3}), 1u);
    EXPECT_EQ(awkward::hitrankrHits(awkward::runHitrankr(scaled)), hits);
  }
}

}  // namespace
