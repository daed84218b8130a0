// predsel past the classic programs' limits: the exchange search on 200
// variables, all subsets of 20 strongly correlated variables listed in the
// order of their exact ratios, the hit rate's bound on a full search, and
// what the engines cannot do refused before any search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/run_program.h"

namespace {

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream l(line);
    std::string f;
    while (std::getline(l, f, ',')) fields.push_back(f);
    rows.push_back(fields);
  }
  return rows;
}

TEST(PredselLimits, ExchangeSearchOnTwoHundredVariables) {
  std::mt19937 random(9);
  std::normal_distribution<double> normal;
  std::string data;
  for (int v = 1; v <= 200; ++v) data += "x" + std::to_string(v) + ",";
  data += "g\n";
  for (int n = 0; n < 300; ++n) {
    const int g = n % 3;
    const double shared = normal(random);
    for (int v = 1; v <= 200; ++v)
      data += std::to_string(0.3 * shared + normal(random) + (v % 7 == g ? 0.5 : 0.0)) + ",";
    data += std::to_string(g) + "\n";
  }
  const harness::RunResult r = harness::runWithFiles(
      "predsel", {"exchange", "data.csv", "--group", "g", "--max-size", "6", "--csv", "out.csv"}, {{"data.csv", data}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const auto rows = csvRows(r.files.at("out.csv"));
  ASSERT_EQ(rows.size(), 7u);  // a header and sizes 1 to 6
  double previous = 1.0;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k][2], std::to_string(k));
    const double lambda = std::stod(rows[k][4]);
    EXPECT_LT(lambda, previous);
    EXPECT_GT(lambda, 0.0);
    previous = lambda;
  }
}

// det of the submatrix on `members`, by elimination in long double.
long double determinant(const std::vector<std::vector<long double>>& m, const std::vector<int>& members) {
  const std::size_t n = members.size();
  std::vector<std::vector<long double>> a(n, std::vector<long double>(n));
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t c = 0; c < n; ++c)
      a[r][c] = m[static_cast<std::size_t>(members[r])][static_cast<std::size_t>(members[c])];
  long double det = 1;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    for (std::size_t r = k + 1; r < n; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[pivot][k])) pivot = r;
    if (pivot != k) {
      std::swap(a[pivot], a[k]);
      det = -det;
    }
    det *= a[k][k];
    for (std::size_t r = k + 1; r < n; ++r) {
      const long double f = a[r][k] / a[k][k];
      for (std::size_t c = k; c < n; ++c) a[r][c] -= f * a[k][c];
    }
  }
  return det;
}

TEST(PredselLimits, AllSubsetsOfCorrelatedVariablesInTheOrderOfTheirExactRatios) {
  // The first 20 breast cancer variables (mean values and standard errors):
  // radius, perimeter and area correlate above 0.99, where the classic
  // program's 32-bit sweep orders near ties wrongly at several sizes.
  const std::string csv = harness::readFile(harness::sourcePath("examples/data/wdbc.csv"));
  const auto table = csvRows(csv);
  const std::size_t p = 20;
  std::vector<std::string> names(table[0].begin(), table[0].begin() + p);
  // Centred within-groups and total SSCP in long double, in two passes.
  std::vector<std::vector<long double>> values;
  std::vector<int> group;
  for (std::size_t r = 1; r < table.size(); ++r) {
    std::vector<long double> x;
    for (std::size_t v = 0; v < p; ++v) x.push_back(std::stold(table[r][v]));
    values.push_back(x);
    group.push_back(table[r].back() == "malignant" ? 0 : 1);
  }
  std::vector<long double> mean(p, 0), groupMean[2] = {std::vector<long double>(p, 0), std::vector<long double>(p, 0)};
  int count[2] = {};
  for (std::size_t r = 0; r < values.size(); ++r) {
    ++count[group[r]];
    for (std::size_t v = 0; v < p; ++v) {
      mean[v] += values[r][v] / values.size();
      groupMean[group[r]][v] += values[r][v];
    }
  }
  for (int g = 0; g < 2; ++g)
    for (auto& m : groupMean[g]) m /= count[g];
  std::vector<std::vector<long double>> w(p, std::vector<long double>(p, 0)), t = w;
  for (std::size_t r = 0; r < values.size(); ++r)
    for (std::size_t i = 0; i < p; ++i)
      for (std::size_t j = 0; j < p; ++j) {
        w[i][j] += (values[r][i] - groupMean[group[r]][i]) * (values[r][j] - groupMean[group[r]][j]);
        t[i][j] += (values[r][i] - mean[i]) * (values[r][j] - mean[j]);
      }

  const harness::RunResult r = harness::runWithFiles("predsel",
                                                     {"allsubsets", "wdbc.csv", "--group", "diagnosis", "--vars",
                                                      names.front() + ":" + names.back(), "--csv", "out.csv"},
                                                     {{"wdbc.csv", csv}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const auto rows = csvRows(r.files.at("out.csv"));
  ASSERT_EQ(rows.size(), 1u + 10u * 19u + 1u);
  long double previous = 0;
  std::string previousSize;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    std::vector<int> members;
    std::istringstream in(rows[k][3]);
    std::string name;
    while (std::getline(in, name, ';'))
      members.push_back(static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin()));
    const long double exact = determinant(w, members) / determinant(t, members);
    EXPECT_NEAR(std::stod(rows[k][4]), static_cast<double>(exact), 1e-9 * static_cast<double>(exact)) << rows[k][3];
    if (rows[k][2] == previousSize) {
      EXPECT_LT(previous, exact) << "size " << rows[k][2] << ": " << rows[k][3];
    }
    previous = exact;
    previousSize = rows[k][2];
  }
}

// Columns x1..xV and a group column g, records alternately of groups a and
// b, normal values whose mean is 0.5 higher in b, times `scale`.
std::string twoGroupData(int variables, int records, double scale = 1) {
  std::string data = "";
  for (int v = 1; v <= variables; ++v) data += "x" + std::to_string(v) + ",";
  data += "g\n";
  std::mt19937 random(4);
  std::normal_distribution<double> normal;
  for (int n = 0; n < records; ++n) {
    for (int v = 1; v <= variables; ++v) data += std::to_string((normal(random) + (n % 2) * 0.5) * scale) + ",";
    data += n % 2 ? "b\n" : "a\n";
  }
  return data;
}

TEST(PredselLimits, AHitRateSearchOfMoreThanAQuadrillionClassificationsAsksForFewerSubsets) {
  // 2^50 - 1 subsets of 60 subjects each: weeks of a machine's cores.
  const std::string data = twoGroupData(50, 60);
  const harness::RunResult refused =
      harness::runWithFiles("predsel", {"hitrate", "data.csv", "--group", "g"}, {{"data.csv", data}});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.error,
            "predsel: 50 predictors give 1125899906842623 subsets, and 60 subjects make that 6.8e+16 "
            "classifications, more than the 1e15 a search may take; choose fewer predictors with --vars, or bound the "
            "size with --max-size\n");
  const harness::RunResult bounded = harness::runWithFiles(
      "predsel", {"hitrate", "data.csv", "--group", "g", "--max-size", "2", "--csv", "out.csv"}, {{"data.csv", data}});
  ASSERT_EQ(bounded.exitStatus, 0) << bounded.error;
  EXPECT_NE(bounded.output.find("Subsets evaluated: 1275 (at most 2 variables)"), std::string::npos) << bounded.output;
}

// What the engines cannot do is refused before any search, with one line
// saying why: the subset codes of the bound hold 64 variables, and values
// whose squares leave the range of 64-bit numbers give no lambda.
TEST(PredselLimits, WhatTheEnginesCannotDoIsRefusedBeforeTheSearch) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> arguments;
    int status;
    std::string error;
  };
  const Case cases[] = {
      {"the exact best subsets of more than 64 variables",
       twoGroupData(70, 80),
       {"exchange", "data.csv", "--group", "g", "--exact", "--max-size", "3"},
       2,
       "predsel: --exact: at most 64 variables, and 70 are given\n"},
      // A search of hours, were the subset to score checked after it.
      {"an unknown variable to score",
       twoGroupData(26, 40),
       {"hitrate", "data.csv", "--group", "g", "--max-size", "24", "--subjects", "s.csv", "--subjects-subset", "x1,y"},
       2,
       "predsel: --subjects-subset: 'y' is not one of the predictors\n"},
      {"more forced variables than the largest size",
       twoGroupData(5, 40),
       {"allsubsets", "data.csv", "--group", "g", "--forced", "x1,x2,x3", "--max-size", "2"},
       2,
       "predsel: more forced variables than --max-size allows\n"},
      {"exchange: values whose squares are too large",
       twoGroupData(3, 20, 1e200),
       {"exchange", "data.csv", "--group", "g"},
       1,
       "predsel: the values of 'x1' are too large: their squares exceed the range of the computation\n"},
      {"allsubsets: values whose squares are too large",
       twoGroupData(3, 20, 1e200),
       {"allsubsets", "data.csv", "--group", "g"},
       1,
       "predsel: the values of 'x1' are too large: their squares exceed the range of the computation\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::RunSpec spec;
    spec.program = "predsel";
    spec.arguments = c.arguments;
    spec.files = {{"data.csv", c.data}};
    spec.timeoutSeconds = 20;
    const harness::RunResult r = harness::runProgram(spec);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, c.status);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.files.size(), 1u);  // the data alone
  }
}

}  // namespace
