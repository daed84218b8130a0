// predsel hitrate for three, four and ten groups against an exact refit:
// each subject classified by the rule fitted without it, in rational
// arithmetic, to the group of the smallest Mahalanobis distance (equal
// priors; a tie to the later group); and a subset singular within the
// groups, or holding a constant, left out with every superset.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/awkward_data.h"

namespace {

using awkward::Records;
using exact::Rational;

using GroupHits = std::map<std::vector<int>, std::vector<int>>;  // variables from 1: hits per group

// Records rounded to hundredths, so that the rationals stay small.
Records roundedGroups(unsigned seed, int groups, int each, int p) {
  std::vector<std::vector<double>> mean;
  for (int g = 0; g < groups; ++g) {
    mean.emplace_back();
    for (int j = 0; j < p; ++j) mean.back().push_back(0.6 * ((g * (j + 2)) % 5) + 0.3 * j);
  }
  Records records = awkward::normalGroups(seed, std::vector<int>(static_cast<std::size_t>(groups), each), mean,
                                          std::vector<double>(static_cast<std::size_t>(p), 0.7));
  for (awkward::Record& r : records)
    for (double& x : r.x) x = std::round(x * 100) / 100;
  return records;
}

// Each subject's group by the rule without it; nothing when the subset,
// without some subject, is singular.
std::optional<std::vector<int>> exactGroupHits(const Records& records, const std::vector<int>& subset, int groups) {
  const std::size_t k = subset.size();
  const std::vector<exact::GroupSums> all = exact::groupSums(records, subset, groups);
  std::vector<int> hits(static_cast<std::size_t>(groups), 0);
  for (const awkward::Record& r : records) {
    std::vector<Rational> x;
    const std::vector<exact::GroupSums> without = exact::withoutRecord(all, r, subset, x);
    const exact::Matrix within = exact::sscp(without).first;
    // The distances share the factor N - 1 - G of the covariance: W's
    // quadratic forms rank the groups alike.
    int best = -1;
    Rational nearest = 0;
    for (int h = 0; h < groups; ++h) {
      std::vector<Rational> d(k);
      for (std::size_t a = 0; a < k; ++a)
        d[a] = x[a] - without[static_cast<std::size_t>(h)].sum[a] / without[static_cast<std::size_t>(h)].n;
      const std::optional<std::vector<Rational>> z = exact::solve(within, d);
      if (!z) return std::nullopt;
      Rational distance = 0;
      for (std::size_t a = 0; a < k; ++a) distance += d[a] * (*z)[a];
      if (best < 0 || !(nearest < distance)) {
        best = h;
        nearest = distance;
      }
    }
    if (best == r.group) ++hits[static_cast<std::size_t>(r.group)];
  }
  return hits;
}

GroupHits exactTable(const Records& records, int groups) {
  GroupHits table;
  awkward::forEverySubset(static_cast<int>(records.front().x.size()),
                          [&](const std::vector<int>& subset, const std::vector<int>& numbers) {
                            if (const std::optional<std::vector<int>> hits = exactGroupHits(records, subset, groups))
                              table[numbers] = *hits;
                          });
  return table;
}

struct Listed {
  GroupHits table;
  std::string report;
};

// Every subset predsel lists, with the groups in the order g1, g2, ...
Listed predselTable(const Records& records, int groups, const std::string& threads) {
  const std::size_t p = records.front().x.size();
  std::string labels;
  for (int g = 1; g <= groups; ++g) labels += (g > 1 ? ",g" : "g") + std::to_string(g);
  const std::vector<std::string> names = awkward::namesOf(p);
  const harness::RunResult r = harness::runWithFiles(
      "predsel",
      {"hitrate", "data.csv", "--group", "group", "--groups", labels, "--best", std::to_string((1 << p) - 1),
       "--best-per-size", "0", "--csv", "out.csv", "--threads", threads},
      {{"data.csv", awkward::csvOf(records, names)}});
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  Listed listed{{}, r.output};
  const std::vector<std::vector<std::string>> rows = awkward::csvRows(harness::fileLeft(r, "out.csv"), "overall");
  for (const std::vector<std::string>& f : rows) {
    EXPECT_EQ(f.size(), 6u + static_cast<std::size_t>(groups));
    std::vector<int> hits;
    int total = 0;
    for (int g = 0; g < groups; ++g) {
      hits.push_back(std::stoi(f[4 + static_cast<std::size_t>(g)]));
      total += hits.back();
    }
    EXPECT_EQ(std::stoi(f[4 + static_cast<std::size_t>(groups)]), total);
    listed.table[awkward::numbersOf(f[3], names)] = hits;
  }
  return listed;
}

TEST(HitRateGroups, EverySubsetsHitsPerGroupAreTheExactRefitsForThreeFourAndTenGroups) {
  struct Case {
    int groups, each, p;
    unsigned seed;
  };
  for (const Case& c : {Case{3, 12, 4, 31}, Case{4, 9, 3, 32}, Case{10, 5, 3, 33}}) {
    SCOPED_TRACE(std::to_string(c.groups) + " groups");
    const Records records = roundedGroups(c.seed, c.groups, c.each, c.p);
    const GroupHits exact = exactTable(records, c.groups);
    ASSERT_EQ(exact.size(), (1u << c.p) - 1);
    for (const char* threads : {"1", "15"}) EXPECT_EQ(predselTable(records, c.groups, threads).table, exact) << threads;
  }
}

TEST(HitRateGroups, SingularSubtreesAreLeftOutWithAConstantAndACombination) {
  // Variable 3 is variable 1 plus variable 2 in every record, exactly (on
  // a grid of sixteenths, whose sums are exact), and variable 5 is one
  // value throughout: every subset holding 1, 2 and 3, or 5, is singular;
  // of the 31 subsets 18 are left out.
  Records records = roundedGroups(34, 3, 10, 5);
  for (awkward::Record& r : records) {
    r.x[0] = std::round(r.x[0] * 16) / 16;
    r.x[1] = std::round(r.x[1] * 16) / 16;
    r.x[2] = r.x[0] + r.x[1];
    r.x[4] = 7.25;
  }
  const GroupHits exact = exactTable(records, 3);
  ASSERT_EQ(exact.size(), 13u);
  for (const char* threads : {"1", "15"}) {
    const Listed listed = predselTable(records, 3, threads);
    EXPECT_EQ(listed.table, exact) << threads;
    EXPECT_NE(listed.report.find("Left out: 18 subsets whose covariance matrix is singular (or singular without some "
                                 "subject), the first v1 (1), v2 (2), v3 (3)\n"),
              std::string::npos)
        << listed.report;
  }
}

TEST(HitRateGroups, ASubsetTheSearchCountsHasARule) {
  // Variable 2 is variable 1 plus a little noise: its residual given
  // variable 1 keeps about 2e-13 of its variance, above the tolerance of
  // 1e-13, while the smallest eigenvalue of their correlation matrix is a
  // quarter of that.  The search counts the pair, so the rule of the pair
  // must be there to see: it was refused as singular, by the eigenvalue.
  Records records = roundedGroups(35, 3, 15, 2);
  std::mt19937 random(36);
  std::normal_distribution<double> normal;
  for (awkward::Record& r : records) r.x[1] = r.x[0] + 4.5e-7 * normal(random);
  const exact::Matrix w = exact::sscp(exact::groupSums(records, {0, 1}, 3)).first;
  const double share = exact::toDouble(exact::determinant(w) / (w[0][0] * w[1][1]));
  ASSERT_GT(share, 1.2e-13);
  ASSERT_LT(share, 3e-13);
  const std::string data = awkward::csvOf(records, awkward::namesOf(2));
  const harness::RunResult search = harness::runWithFiles(
      "predsel", {"hitrate", "data.csv", "--group", "group", "--best", "3", "--csv", "out.csv"}, {{"data.csv", data}});
  ASSERT_EQ(search.exitStatus, 0) << search.error;
  EXPECT_EQ(awkward::csvRows(harness::fileLeft(search, "out.csv"), "overall").size(), 3u) << search.output;
  // No notice that subsets holding both are left out: none is.
  EXPECT_EQ(search.error, "");
  const harness::RunResult rule = harness::runWithFiles(
      "predsel", {"rule", "data.csv", "--group", "group", "--vars", "v1,v2"}, {{"data.csv", data}});
  EXPECT_EQ(rule.exitStatus, 0) << rule.error;
}

}  // namespace
