// The exchange search on awkward but real kinds of data: small data sets
// of three groups, an exact relation within the groups in any order of the
// records, and a variable constant within the groups in any unit, each
// against exact ratios of determinants; and the digits its reports print.
#include <gtest/gtest.h>

#include <boost/math/distributions/fisher_f.hpp>
#include <cmath>

#include "tests/e2e/awkward_data.h"

namespace {

using awkward::Records;

// One block of the exchange search's CSV table.
struct Block {
  int size = 0;
  std::vector<int> members;
  double lambda = 0;
  bool without = false;  // an alternative for one size
};

harness::RunResult runExchange(const Records& records, const std::vector<std::string>& names,
                               std::vector<std::string> extra = {}) {
  std::vector<std::string> arguments = {"exchange", "data.csv", "--group", "group", "--csv", "out.csv"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return harness::runWithFiles("predsel", arguments, {{"data.csv", awkward::csvOf(records, names)}});
}

std::vector<Block> blocksOf(const harness::RunResult& r, const std::vector<std::string>& names) {
  std::vector<Block> blocks;
  for (const std::vector<std::string>& row : awkward::csvRows(harness::fileLeft(r, "out.csv"), "size"))
    blocks.push_back({std::stoi(row[2]), awkward::numbersOf(row[3], names), std::stod(row[4]), !row[10].empty()});
  return blocks;
}

std::vector<int> zeroBased(const std::vector<int>& numbers) {
  std::vector<int> subset;
  for (int v : numbers) subset.push_back(v - 1);
  return subset;
}

// Each block's lambda against the exact ratio; the best subsets' lambdas
// never rise with the size.
void expectExactLambdas(const std::vector<Block>& blocks, const Records& records, double tolerance) {
  double previous = 1.0;
  for (const Block& b : blocks) {
    const double exact = exact::toDouble(*exact::lambda(records, zeroBased(b.members)));
    EXPECT_NEAR(b.lambda, exact, tolerance * exact) << ::testing::PrintToString(b.members);
    if (b.without) continue;
    EXPECT_LE(b.lambda, previous * (1 + 1e-12)) << "size " << b.size;
    previous = b.lambda;
  }
}

TEST(ExchangeSettles, OnSmallDataOfThreeGroupsEverySizeSettlesAtItsExactLambda) {
  // Twelve records of four variables in three groups, measured to one
  // decimal: ties of ratios to rounding are common, and an exchange rule
  // that let a member give way to a worse candidate went round to the
  // limit of 10000 exchanges.
  const std::vector<std::string> names = awkward::namesOf(4);
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Records records = awkward::normalGroups(seed, {4, 4, 4}, {{0, 0, 0, 0}, {0.3, 0.3, 0.3, 0.3}, {0.6, 0.6, 0.6, 0.6}},
                                            {1, 1, 1, 1}, 0.0);
    for (awkward::Record& r : records)
      for (double& x : r.x) x = std::round(x * 10) / 10;
    const harness::RunResult r = runExchange(records, names);
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    expectExactLambdas(blocksOf(r, names), records, 1e-9);
  }
}

// Six variables of three groups of 15 on a grid of sixteenths (so that sums
// are exact), variable 5 equal to variable 1 plus variable 2 plus a
// constant of its group: dependent within groups, not in total.
Records exactWithinGroupRelation() {
  Records records = awkward::normalGroups(
      71, {15, 15, 15}, {{0, 0, 0, 0, 0, 0}, {0.5, 0.2, 0.4, 0.1, 0, 0.3}, {0.1, 0.6, 0.2, 0.5, 0, 0.1}},
      {1, 1, 1, 1, 1, 1}, 0.3);
  for (awkward::Record& r : records) {
    for (double& x : r.x) x = std::round(x * 16) / 16;
    r.x[4] = r.x[0] + r.x[1] + 1e4 * r.group;
  }
  return records;
}

TEST(ExchangeRowOrder, AnExactRelationWithinGroupsGivesTheSameSubsetsInAnyOrderOfTheRecords) {
  // One-pass sums about one origin left variable 5 a residual of rounding
  // noise beside variables 1 and 2, large enough to pass as a candidate in
  // one order of the records: lambda 2.4e-6 where the exact one is
  // 4.6e-24, and a lambda rising from one size to the next.
  const Records records = exactWithinGroupRelation();
  const std::vector<std::string> names = awkward::namesOf(6);
  Records reversed = records, shuffled = records;
  std::reverse(reversed.begin(), reversed.end());
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(72));
  std::vector<Block> first;
  for (const Records* order :
       {&records, static_cast<const Records*>(&reversed), static_cast<const Records*>(&shuffled)}) {
    const harness::RunResult r = runExchange(*order, names);
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    const std::vector<Block> blocks = blocksOf(r, names);
    expectExactLambdas(blocks, records, 1e-10);
    for (const Block& b : blocks) {
      const bool all = std::count(b.members.begin(), b.members.end(), 1) +
                           std::count(b.members.begin(), b.members.end(), 2) +
                           std::count(b.members.begin(), b.members.end(), 5) ==
                       3;
      EXPECT_FALSE(all) << "variables 1, 2 and 5 in one subset";
    }
    if (first.empty()) {
      first = blocks;
      continue;
    }
    ASSERT_EQ(blocks.size(), first.size());
    for (std::size_t k = 0; k < blocks.size(); ++k) EXPECT_EQ(blocks[k].members, first[k].members) << k;
  }
}

TEST(ExchangeUnits, AVariableConstantWithinGroupsIsLeftOutInAnyUnit) {
  // Variable 3 takes one value throughout each group: no error variance.
  // In one unit the search stopped as "not positive definite", in another
  // it reported a lambda of 1e-15 with an F ratio.
  Records records = awkward::normalGroups(81, {10, 10, 10}, {{0, 0, 0, 0}, {0.4, 0.2, 0, 0.3}, {0.1, 0.5, 0, 0.2}},
                                          {1, 1, 1, 1}, 0.2);
  for (awkward::Record& r : records) r.x[2] = 10.3 + 0.7 * r.group;
  const std::vector<std::string> names = awkward::namesOf(4);
  std::vector<Block> first;
  for (double unit : {1.0, 1.4, 1e-3, 1e6}) {
    SCOPED_TRACE(::testing::Message() << "unit " << unit);
    Records scaled = records;
    for (awkward::Record& r : scaled)
      for (double& x : r.x) x *= unit;
    const harness::RunResult r = runExchange(scaled, names);
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    EXPECT_NE(r.output.find("Left out: 'v3' has no variation within groups"), std::string::npos) << r.output;
    const std::vector<Block> blocks = blocksOf(r, names);
    ASSERT_FALSE(blocks.empty());
    for (const Block& b : blocks) EXPECT_EQ(std::count(b.members.begin(), b.members.end(), 3), 0);
    expectExactLambdas(blocks, scaled, 1e-10);
    if (first.empty()) first = blocks;
    ASSERT_EQ(blocks.size(), first.size());
    for (std::size_t k = 0; k < blocks.size(); ++k) EXPECT_EQ(blocks[k].members, first[k].members) << k;
  }
}

// ------------------------------------------------------------ printed digits

// One unit of the last digit of a number as printed.
double lastDigitUnit(const std::string& text) {
  const std::size_t e = text.find_first_of("eE");
  const std::string mantissa = text.substr(0, e);
  const int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
  const std::size_t point = mantissa.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  return std::pow(10.0, exponent - decimals);
}

// The text report's rows of the exchange search: size, lambda, F, p, the
// F-to-enter and its p, and the members, as printed.
struct PrintedRow {
  int size;
  std::string lambda, f, p, fToEnter, pToEnter;
  std::vector<int> members;
};

std::vector<PrintedRow> printedRows(const std::string& report, const std::vector<std::string>& names) {
  std::vector<PrintedRow> rows;
  bool table = false;
  for (const std::string& line : awkward::lines(report)) {
    if (line.find("  size ") == 0 && line.find("p approx.") != std::string::npos) {
      table = true;
      continue;
    }
    if (!table) continue;
    // The table ends with the first line that is not a row (a footnote).
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[line.find_first_not_of(' ')]))) break;
    std::istringstream in(line);
    PrintedRow row;
    std::string df1, df2, approx, next, enterDf1, enterDf2;
    in >> row.size >> row.lambda >> row.f >> df1 >> df2 >> row.p >> approx >> next >> row.fToEnter >> enterDf1;
    if (enterDf1 != "none") in >> enterDf2;
    in >> row.pToEnter;
    std::string rest;
    std::getline(in, rest);
    for (std::size_t k = 0; k < names.size(); ++k)
      if (rest.find(names[k] + " (" + std::to_string(k + 1) + ")") != std::string::npos)
        row.members.push_back(static_cast<int>(k) + 1);
    rows.push_back(row);
  }
  return rows;
}

// Every lambda, F ratio and probability the text report prints lies within
// one unit of its last digit of the exact value.
void expectDigitsThatHold(const std::string& file, const std::string& group, std::vector<std::string> extra = {}) {
  const std::string text = harness::example("data/" + file);
  // The records as predsel reads them.
  const std::vector<std::string> all = awkward::lines(text);
  const std::vector<std::string> header = awkward::fields(all.front(), ',');
  const std::size_t groupColumn = std::find(header.begin(), header.end(), group) - header.begin();
  std::vector<std::string> names;
  for (std::size_t k = 0; k < header.size(); ++k)
    if (k != groupColumn) names.push_back(header[k]);
  std::vector<std::string> labels;
  Records records;
  for (std::size_t n = 1; n < all.size(); ++n) {
    const std::vector<std::string> f = awkward::fields(all[n], ',');
    if (f.size() != header.size()) continue;
    awkward::Record r;
    for (std::size_t k = 0; k < f.size(); ++k)
      if (k != groupColumn) r.x.push_back(std::stod(f[k]));
    const auto at = std::find(labels.begin(), labels.end(), f[groupColumn]);
    r.group = static_cast<int>(at - labels.begin());
    if (at == labels.end()) labels.push_back(f[groupColumn]);
    records.push_back(r);
  }
  std::vector<std::string> arguments = {"exchange", file, "--group", group};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  const harness::RunResult r = harness::runWithFiles("predsel", arguments, {{file, text}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const std::vector<PrintedRow> rows = printedRows(r.output, names);
  ASSERT_FALSE(rows.empty()) << r.output;
  const int g = static_cast<int>(labels.size());
  for (const PrintedRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "size " << row.size);
    const std::vector<int> subset = zeroBased(row.members);
    const double lambda = exact::toDouble(*exact::lambda(records, subset));
    EXPECT_LE(std::fabs(std::stod(row.lambda) - lambda), lastDigitUnit(row.lambda)) << row.lambda << " " << lambda;
    if (row.f == "none" || row.f == "infinite") continue;
    // The best candidate's F: the largest F ratio of any variable left.
    exact::Rational best = -1;
    for (int u = 0; u < static_cast<int>(names.size()); ++u)
      if (std::find(subset.begin(), subset.end(), u) == subset.end())
        best = std::max(best, exact::fRatio(records, subset, u));
    const double f = exact::toDouble(best);
    EXPECT_LE(std::fabs(std::stod(row.f) - f), lastDigitUnit(row.f)) << row.f << " " << f;
    const long double df2 = static_cast<long double>(records.size()) - g - row.size + 1;
    const long double p = boost::math::cdf(boost::math::complement(
        boost::math::fisher_f_distribution<long double>(g - 1, df2), best.convert_to<long double>()));
    EXPECT_LE(std::fabs(std::stod(row.p) - static_cast<double>(p)), lastDigitUnit(row.p))
        << row.p << " " << static_cast<double>(p);
    // The textbook F for entering the same variable, on one error degree of
    // freedom fewer.
    if (row.fToEnter == "none") continue;
    const long double fToEnter = best.convert_to<long double>() * (df2 - 1) / df2;
    EXPECT_LE(std::fabs(std::stod(row.fToEnter) - static_cast<double>(fToEnter)), lastDigitUnit(row.fToEnter))
        << row.fToEnter << " " << static_cast<double>(fToEnter);
    const long double pToEnter = boost::math::cdf(
        boost::math::complement(boost::math::fisher_f_distribution<long double>(g - 1, df2 - 1), fToEnter));
    EXPECT_LE(std::fabs(std::stod(row.pToEnter) - static_cast<double>(pToEnter)), lastDigitUnit(row.pToEnter))
        << row.pToEnter << " " << static_cast<double>(pToEnter);
  }
}

TEST(PrintedDigits, EveryNumberOfTheExchangeReportHoldsToItsLastDigit) {
  // Sums about one origin left the iris lambdas 12 to 13 correct digits,
  // printed with 17; and 1 - lambda ratio subtracted from 1 lost the digits
  // of a small F (the wine data's last sizes: F of 0.05, 1 - m of 6e-4).
  expectDigitsThatHold("iris.csv", "species");
  expectDigitsThatHold("wine.csv", "cultivar");
}

TEST(ExactBest, CountsOnlyTheSizesTheExchangeSearchReported) {
  // The breast cancer data: the search ends as redundant after size 24; the
  // exact best of sizes 25 to 29 were counted as missed.
  const harness::RunResult r =
      harness::runWithFiles("predsel", {"exchange", "wdbc.csv", "--group", "diagnosis", "--exact"},
                            {{"wdbc.csv", harness::example("data/wdbc.csv")}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  EXPECT_NE(r.output.find("the exchange search found it at 18 of 24 sizes\n"), std::string::npos) << r.output;
  for (int size = 25; size <= 29; ++size) {
    const std::size_t row = r.output.find("\n    " + std::to_string(size) + "  ", r.output.find("The exact best"));
    ASSERT_NE(row, std::string::npos) << size;
    EXPECT_NE(r.output.substr(row, r.output.find('\n', row + 1) - row).find("not reached"), std::string::npos) << size;
  }
}

}  // namespace
