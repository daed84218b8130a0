// The exchange report's F-to-enter against the textbook partial F computed
// another way: from the iris data, the within-groups and total SSCP
// matrices in long double (two passes), and Wilks' lambda of each subset as
// a ratio of determinants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/run_program.h"

namespace {

using Matrix = std::vector<std::vector<long double>>;

std::vector<std::string> split(const std::string& line, char at) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, at)) fields.push_back(field);
  if (!line.empty() && line.back() == at) fields.emplace_back();
  return fields;
}

struct Iris {
  std::vector<std::string> names;
  Matrix within, total;
  int records = 0, groups = 0;
};

// Sums of squares and products about each species' mean (within) and the
// grand mean (total).
Iris irisSscp() {
  std::istringstream in(harness::example("data/iris.csv"));
  std::string line;
  std::getline(in, line);
  Iris iris;
  iris.names = split(line, ',');
  if (!iris.names.empty()) iris.names.pop_back();  // the species
  std::map<std::string, std::vector<std::vector<long double>>> bySpecies;
  std::vector<std::vector<long double>> all;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split(line, ',');
    std::vector<long double> x;
    for (int v = 0; v < 4; ++v) x.push_back(std::stold(f[static_cast<std::size_t>(v)]));
    bySpecies[f[4]].push_back(x);
    all.push_back(x);
  }
  const auto about = [](const std::vector<std::vector<long double>>& rows, Matrix& sums) {
    std::vector<long double> mean(4, 0.0L);
    for (const auto& x : rows)
      for (int v = 0; v < 4; ++v) mean[v] += x[v] / rows.size();
    for (const auto& x : rows)
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) sums[i][j] += (x[i] - mean[i]) * (x[j] - mean[j]);
  };
  iris.within.assign(4, std::vector<long double>(4, 0.0L));
  iris.total = iris.within;
  for (const auto& [species, rows] : bySpecies) about(rows, iris.within);
  about(all, iris.total);
  iris.records = static_cast<int>(all.size());
  iris.groups = static_cast<int>(bySpecies.size());
  return iris;
}

long double determinant(const Matrix& m, const std::vector<int>& subset) {
  const std::size_t n = subset.size();
  Matrix a(n, std::vector<long double>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) a[i][j] = m[subset[i]][subset[j]];
  long double d = 1.0L;
  for (std::size_t c = 0; c < n; ++c) {  // SSCP matrices need no pivoting
    d *= a[c][c];
    for (std::size_t r = c + 1; r < n; ++r)
      for (std::size_t k = n; k-- > c;) a[r][k] -= a[r][c] / a[c][c] * a[c][k];
  }
  return d;
}

long double lambdaOf(const Iris& iris, const std::vector<int>& subset) {
  return determinant(iris.within, subset) / determinant(iris.total, subset);
}

int column(const Iris& iris, const std::string& name) {
  for (std::size_t k = 0; k < iris.names.size(); ++k)
    if (iris.names[k] == name) return static_cast<int>(k);
  ADD_FAILURE() << "no variable " << name;
  return 0;
}

TEST(ExchangeFToEnter, IsTheTextbookPartialFOfTheNextVariableOnOneErrorDegreeOfFreedomFewer) {
  const Iris iris = irisSscp();
  const harness::RunResult r = harness::runWithFiles(
      "predsel", {"exchange", "iris.csv", "--group", "species", "--max-size", "3", "--csv", "out.csv"},
      {{"iris.csv", harness::example("data/iris.csv")}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  std::vector<std::string> rows = split(r.files.at("out.csv"), '\n');
  rows.pop_back();  // after the last line end
  const std::vector<std::string> heading = split(rows[0], ',');
  std::map<std::string, std::size_t> at;
  for (std::size_t k = 0; k < heading.size(); ++k) at[heading[k]] = k;
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t row = 1; row < rows.size(); ++row) {
    const std::vector<std::string> f = split(rows[row], ',');
    SCOPED_TRACE(rows[row]);
    std::vector<int> subset;
    for (const std::string& name : split(f[at["variables"]], ';')) subset.push_back(column(iris, name));
    std::vector<int> entered = subset;
    entered.push_back(column(iris, f[at["next_variable"]]));
    // The best variable that could enter: the smallest partial lambda.
    const long double m = lambdaOf(iris, entered) / lambdaOf(iris, subset);
    for (int v = 0; v < 4; ++v) {
      std::vector<int> other = subset;
      if (std::find(other.begin(), other.end(), v) != other.end()) continue;
      other.push_back(v);
      EXPECT_GE(lambdaOf(iris, other) / lambdaOf(iris, subset), m * (1 - 1e-15L)) << iris.names[v];
    }
    const long double df1 = iris.groups - 1;
    const long double df2 = iris.records - iris.groups - static_cast<long double>(subset.size());
    const long double fToEnter = (1 - m) / m * df2 / df1;
    EXPECT_EQ(std::stold(f[at["f_to_enter_df1"]]), df1);
    EXPECT_EQ(std::stold(f[at["f_to_enter_df2"]]), df2);
    EXPECT_NEAR(std::stold(f[at["f_to_enter"]]), fToEnter, 1e-12L * fToEnter);
    // With two numerator degrees of freedom the F distribution's tail is
    // (1 + 2F/df2)^(-df2/2).
    const long double p = std::pow(1 + 2 * fToEnter / df2, -df2 / 2);
    EXPECT_NEAR(std::stold(f[at["f_to_enter_p"]]), p, 1e-9L * p);
    // The classic F is the same partial lambda on df2 + 1.
    EXPECT_NEAR(std::stold(f[at["f_ratio"]]), (1 - m) / m * (df2 + 1) / df1, 1e-12L * fToEnter);
  }
}

}  // namespace
