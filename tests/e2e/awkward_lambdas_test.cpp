// Wilks' lambda of awkward but real kinds of data, against exact ratios of
// determinants in rational arithmetic: groups millions of spreads apart,
// variables far from their origin, a nearly dependent set of three, and
// variables of very different magnitudes in allusets' 32-bit data.
#include <gtest/gtest.h>

#include "tests/e2e/awkward_data.h"

namespace {

using awkward::Records;

// predsel allsubsets' lists: by size, (variables, U), in rank order.
using Lists = std::vector<std::pair<std::vector<int>, double>>;

harness::RunResult allSubsets(const Records& records, const std::vector<std::string>& names,
                              const std::string& method) {
  return harness::runWithFiles(
      "predsel", {"allsubsets", "data.csv", "--group", "group", "--best", "5", "--method", method, "--csv", "out.csv"},
      {{"data.csv", awkward::csvOf(records, names)}});
}

Lists listsOf(const harness::RunResult& r, const std::vector<std::string>& names) {
  Lists lists;
  for (const std::vector<std::string>& row : awkward::csvRows(harness::fileLeft(r, "out.csv"), "size"))
    lists.push_back({awkward::numbersOf(row[3], names), std::stod(row[4])});
  return lists;
}

std::vector<int> zeroBased(const std::vector<int>& numbers) {
  std::vector<int> subset;
  for (int v : numbers) subset.push_back(v - 1);
  return subset;
}

// Every listed U against the exact ratio.
void expectExactRatios(const Lists& lists, const Records& records, double tolerance) {
  ASSERT_FALSE(lists.empty());
  for (const auto& [numbers, u] : lists) {
    const double exact = exact::toDouble(*exact::lambda(records, zeroBased(numbers)));
    EXPECT_NEAR(u, exact, tolerance * exact) << ::testing::PrintToString(numbers);
  }
}

// Three groups of 40 with four ordinary variables.
Records threeGroups(unsigned seed) {
  return awkward::normalGroups(seed, {40, 40, 40}, {{10, 20, 5, 1}, {10.5, 20.2, 5.5, 1.1}, {10.2, 19.5, 5.1, 0.8}},
                               {1.0, 2.0, 0.7, 0.3});
}

TEST(WilksLambdaFromData, GroupsFarApartAndFarFromTheOriginKeepEveryDigit) {
  // One variable separates the groups by 1e6 and by 1e7 of its spreads, or
  // every variable lies 1e8 spreads from 0: one-pass sums about a single
  // origin lost 5e-5 of lambda at 1e6 and 2.8e-4 at 1e7.
  const std::vector<std::string> names = awkward::namesOf(4);
  struct Case {
    const char* name;
    double apart;   // of variable 1, between successive groups, in spreads
    double offset;  // of every variable, in spreads
  };
  for (const Case& c : {Case{"1e6 apart", 1e6, 0}, Case{"1e7 apart", 1e7, 0}, Case{"1e8 from 0", 0, 1e8}}) {
    SCOPED_TRACE(c.name);
    Records records = threeGroups(41);
    const double spread[4] = {1.0, 2.0, 0.7, 0.3};
    for (awkward::Record& r : records)
      for (std::size_t j = 0; j < 4; ++j)
        r.x[j] += (j == 0 ? c.apart * spread[0] * r.group : 0.0) + c.offset * spread[j];
    for (const std::string method : {"exhaustive", "bound"}) {
      const harness::RunResult r = allSubsets(records, names, method);
      ASSERT_EQ(r.exitStatus, 0) << r.error;
      expectExactRatios(listsOf(r, names), records, 1e-12);
    }
    // The exchange search's lambdas too.
    const harness::RunResult r =
        harness::runWithFiles("predsel", {"exchange", "data.csv", "--group", "group", "--csv", "out.csv"},
                              {{"data.csv", awkward::csvOf(records, names)}});
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    for (const std::vector<std::string>& row : awkward::csvRows(harness::fileLeft(r, "out.csv"), "size")) {
      const std::vector<int> numbers = awkward::numbersOf(row[3], names);
      const double exact = exact::toDouble(*exact::lambda(records, zeroBased(numbers)));
      EXPECT_NEAR(std::stod(row[4]), exact, 1e-12 * exact) << row[3];
    }
  }
}

// Four ordinary variables x1, x2, x4, x5 and x3 = x1 + x2 / 1000 plus
// noise that leaves it 7e-13 of its own variance given the other two: the
// three are dependent to working precision, and x2, with its small
// coefficient, keeps 7e-7 of its variance given x1 and x3.  The columns
// are x2, x1, x3, x4, x5, so that the member swept last among the three is
// x2.
Records nearlyDependentThree(unsigned seed) {
  Records records = awkward::normalGroups(
      seed, {30, 30, 30}, {{0, 0, 0, 0, 0}, {0.8, 0.3, 0, 0.5, 0.2}, {0.2, 0.9, 0, 0.1, 0.7}}, {1, 1, 1, 1, 1}, 0.3);
  std::mt19937 random(seed + 1000);
  std::normal_distribution<double> normal;
  for (awkward::Record& r : records) {
    const double x1 = r.x[0], x2 = r.x[1];
    r.x[2] = x1 + x2 / 1000 + std::sqrt(7e-13) * normal(random);
    std::swap(r.x[0], r.x[1]);
  }
  return records;
}

bool holdsTheThree(const std::vector<std::string>& set) {
  for (const char* name : {"x1", "x2", "x3"})
    if (std::find(set.begin(), set.end(), name) == set.end()) return false;
  return true;
}

TEST(DependentSets, ANearlyDependentSetIsNeverListedWhateverTheColumnOrderOrTheMethod) {
  // Judged by the residual of the member swept last, the set of three was
  // dependent in one column order and listed in another, with a U far from
  // its exact value (0.0726 for 0.7709 on data of this kind).
  const Records records = nearlyDependentThree(51);
  const std::vector<std::string> names = {"x2", "x1", "x3", "x4", "x5"};
  const std::vector<std::string> reversedNames = {"x5", "x4", "x3", "x1", "x2"};
  Records reversed = records;
  for (awkward::Record& r : reversed) std::reverse(r.x.begin(), r.x.end());
  // The lists by name, whatever the column order and the method.
  std::vector<std::pair<std::vector<std::string>, double>> first;
  for (const bool flip : {false, true})
    for (const std::string method : {"exhaustive", "bound"}) {
      SCOPED_TRACE(::testing::Message() << (flip ? "reversed, " : "") << method);
      const std::vector<std::string>& columns = flip ? reversedNames : names;
      const harness::RunResult r = allSubsets(flip ? reversed : records, columns, method);
      ASSERT_EQ(r.exitStatus, 0) << r.error;
      std::vector<std::pair<std::vector<std::string>, double>> named;
      for (const auto& [numbers, u] : listsOf(r, columns)) {
        std::vector<std::string> set;
        for (int v : numbers) set.push_back(columns[static_cast<std::size_t>(v - 1)]);
        std::sort(set.begin(), set.end());
        EXPECT_FALSE(holdsTheThree(set)) << "a listed set holds x1, x2 and x3";
        named.push_back({set, u});
      }
      expectExactRatios(listsOf(r, columns), flip ? reversed : records, 1e-9);
      if (method == "exhaustive") {
        // Named as dependent, in total too (the relation holds overall).
        const std::size_t named = r.output.find("  in total too: ");
        ASSERT_NE(named, std::string::npos) << r.output;
        const std::string line = r.output.substr(named, r.output.find('\n', named) - named);
        for (const char* name : {"x1 (", "x2 (", "x3 ("}) EXPECT_NE(line.find(name), std::string::npos) << line;
      }
      if (first.empty()) {
        first = named;
        continue;
      }
      ASSERT_EQ(named.size(), first.size());
      for (std::size_t k = 0; k < named.size(); ++k) {
        EXPECT_EQ(named[k].first, first[k].first) << k;
        // Subsets of x1 or x2 with x3 are nearly collinear pairs (a
        // correlation within 1e-6 of 1): rounding moves their U by 1e-10.
        EXPECT_NEAR(named[k].second, first[k].second, 1e-9 * first[k].second) << k;
      }
    }
  // And the exact best subsets of the exchange search's --exact.
  const harness::RunResult r =
      harness::runWithFiles("predsel", {"exchange", "data.csv", "--group", "group", "--exact", "--csv", "out.csv"},
                            {{"data.csv", awkward::csvOf(records, names)}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  for (const std::vector<std::string>& row : awkward::csvRows(harness::fileLeft(r, "out.csv"), "exact")) {
    const std::vector<int> numbers = awkward::numbersOf(row[3], names);
    EXPECT_FALSE(std::find(numbers.begin(), numbers.end(), 1) != numbers.end() &&
                 std::find(numbers.begin(), numbers.end(), 2) != numbers.end() &&
                 std::find(numbers.begin(), numbers.end(), 3) != numbers.end())
        << row[3];
    const double exact = exact::toDouble(*exact::lambda(records, zeroBased(numbers)));
    EXPECT_NEAR(std::stod(row[4]), exact, 1e-9 * exact) << row[3];
  }
}

// allusets' input for two groups of 32-bit observations under (2E16.8).
std::string allusetsInput(const Records& records, int n1, int n2) {
  char sizes[16];
  std::snprintf(sizes, sizeof sizes, "%5d%5d", n1, n2);
  std::string text = "U.RPT\n    2    2\n" + std::string(sizes) + "\n(2E16.8)\n";
  for (int g = 0; g < 2; ++g)
    for (const awkward::Record& r : records)
      if (r.group == g) {
        for (double x : r.x) {
          char field[24];
          std::snprintf(field, sizeof field, "%16.8e", x);
          text += field;
        }
        text += "\n";
      }
  return text;
}

TEST(AllusetsRange, VariablesOfVeryDifferentMagnitudesGetTheirRatio) {
  // Two variables with spreads of 1e20 and 1e-20 (a sample correlation of
  // about 0.1): the 32-bit sweep multiplier, the correlation times 1e40,
  // overflowed, and the pair was reported UNDEFINED.  The data as read are
  // 32-bit floats; U is exact for them to seven decimals.
  Records records = awkward::normalGroups(61, {25, 25}, {{0, 0}, {0.7, -0.4}}, {1, 1}, 0.3);
  for (awkward::Record& r : records) {
    r.x[0] = static_cast<float>(r.x[0] * 1e20);
    r.x[1] = static_cast<float>(r.x[1] * 1e-20);
  }
  harness::RunSpec spec;
  spec.program = "allusets";
  spec.input = "U.INP\n";
  spec.files = {{"U.INP", allusetsInput(records, 25, 25)}};
  const harness::RunResult r = harness::runProgram(spec);
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const std::string report = harness::fileLeft(r, "U.RPT");
  EXPECT_EQ(report.find("UNDEFINED"), std::string::npos) << report;
  // The records as read: the floats printed to 9 digits read back exactly.
  Records read = records;
  for (awkward::Record& rec : read)
    for (double& x : rec.x) {
      char field[24];
      std::snprintf(field, sizeof field, "%16.8e", x);
      x = static_cast<float>(std::strtod(field, nullptr));
    }
  char line[64];
  std::snprintf(line, sizeof line, " %14.7f   1 2", exact::toDouble(*exact::lambda(read, {0, 1})));
  std::string expected = line;
  expected.replace(expected.find(" 0."), 3, "  .");
  EXPECT_NE(report.find(expected + "\r\n"), std::string::npos) << expected << "\n" << report;
}

}  // namespace
