// predsel and the classic programs on the same data: the same subsets and
// numbers, in the same order (for the hit rate, the classic rows of equal
// totals put in predsel's order), with one thread and with several; and
// predsel's outputs byte for byte the same whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/run_program.h"

namespace {

using harness::example;

using harness::lines;

// A row of a hit-rate table, as both programs give it: the hits of each
// group and the variable numbers.
struct HitRow {
  int one, two;
  std::vector<int> variables;
  bool operator==(const HitRow&) const = default;
  friend void PrintTo(const HitRow& r, std::ostream* out) {
    *out << r.one << " " << r.two << " |";
    for (int v : r.variables) *out << " " << v;
  }
};

// The classic listing's rows: "hits1 hits2 total v1 v2 ...", overall table
// first, then the per-size table.
std::vector<HitRow> classicHitRows(const std::string& listing) {
  std::vector<HitRow> rows;
  bool tables = false;
  for (const std::string& line : lines(listing)) {
    tables = tables || line.find("subsets with the highest total hit rate") != std::string::npos;
    if (!tables || line.size() < 22 || line.find_first_not_of(" 0123456789") != std::string::npos) continue;
    std::istringstream in(line);
    HitRow row;
    int total = 0, v = 0;
    in >> row.one >> row.two >> total;
    while (in >> v) row.variables.push_back(v);
    if (!row.variables.empty()) rows.push_back(row);
  }
  return rows;
}

// predsel's CSV rows, overall then by size, with the variables numbered by
// their place among `names`.
std::vector<HitRow> predselHitRows(const std::string& csv, const std::vector<std::string>& names) {
  std::vector<HitRow> rows;
  for (const std::string& line : lines(csv)) {
    if (line.rfind("table,", 0) == 0 || line.empty()) continue;
    std::vector<std::string> f;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) f.push_back(field);
    HitRow row{std::stoi(f[4]), std::stoi(f[5]), {}};
    std::istringstream vars(f[3]);
    while (std::getline(vars, field, ';'))
      for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == field) row.variables.push_back(static_cast<int>(k) + 1);
    rows.push_back(row);
  }
  return rows;
}

// The rows of a table in predsel's rank order: the most hits first, then
// the smaller subset, then the earlier in binary counting order (variable 1
// the lowest bit).  The classic program lists rows of equal totals in the
// order it met them; predsel in this one, whatever its threads.
void inRankOrder(std::vector<HitRow>::iterator first, std::vector<HitRow>::iterator last) {
  const auto mask = [](const HitRow& r) {
    std::uint64_t m = 0;
    for (int v : r.variables) m |= std::uint64_t{1} << (v - 1);
    return m;
  };
  std::sort(first, last, [&](const HitRow& a, const HitRow& b) {
    if (a.one + a.two != b.one + b.two) return a.one + a.two > b.one + b.two;
    if (a.variables.size() != b.variables.size()) return a.variables.size() < b.variables.size();
    return mask(a) < mask(b);
  });
}

// The classic rows, `best` of them overall and then each size's, each
// table in predsel's rank order.
std::vector<HitRow> inPredselOrder(std::vector<HitRow> rows, std::size_t best) {
  inRankOrder(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(best));
  for (auto at = rows.begin() + static_cast<std::ptrdiff_t>(best); at != rows.end();) {
    const auto end =
        std::find_if(at, rows.end(), [&](const HitRow& r) { return r.variables.size() != at->variables.size(); });
    inRankOrder(at, end);
    at = end;
  }
  return rows;
}

struct HitRateAgreement {
  const char* name;
  const char* classicCase;  // the classic run, an end-to-end case folder
  std::vector<std::string> arguments;
  std::vector<std::string> variables;
  std::size_t best;  // rows of the overall table
};

class HitRate : public ::testing::TestWithParam<HitRateAgreement> {};

TEST_P(HitRate, SameTablesAsTheClassicProgramOnOneThreadAndOnSeveral) {
  const HitRateAgreement& c = GetParam();
  const std::vector<HitRow> classic = inPredselOrder(
      classicHitRows(harness::readFile(
          harness::sourcePath(std::string("tests/e2e/hitrankr/") + c.classicCase + "/expected/files/HITRANKR.LIS"))),
      c.best);
  ASSERT_FALSE(classic.empty());
  std::string first;
  for (const char* threads : {"1", "4", "15"}) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--csv", "out.csv", "--threads", threads});
    const harness::RunResult r = harness::runWithFiles(
        "predsel", arguments, {{"data.csv", example("data/wdbc.csv")}, {"iris.csv", example("data/iris.csv")}});
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    EXPECT_EQ(predselHitRows(r.files.at("out.csv"), c.variables), classic) << threads << " threads";
    if (first.empty()) first = r.output + r.files.at("out.csv");
    EXPECT_EQ(r.output + r.files.at("out.csv"), first) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, HitRate,
    ::testing::Values(HitRateAgreement{"iris",
                                       "iris",
                                       {"hitrate", "iris.csv", "--group", "species", "--groups", "versicolor,virginica",
                                        "--best", "10", "--best-per-size", "3"},
                                       {"sepal_length", "sepal_width", "petal_length", "petal_width"},
                                       10},
                      HitRateAgreement{
                          "breast_cancer_in_its_own_units",
                          "raw_units_breast_cancer",
                          {"hitrate", "data.csv", "--group", "diagnosis", "--groups", "malignant,benign", "--vars",
                           "mean_texture,mean_smoothness,mean_concave_points,mean_symmetry,mean_fractal_dimension",
                           "--best", "31", "--best-per-size", "6"},
                          {"mean_texture", "mean_smoothness", "mean_concave_points", "mean_symmetry",
                           "mean_fractal_dimension"},
                          31}),
    [](const ::testing::TestParamInfo<HitRateAgreement>& info) { return std::string(info.param.name); });

// A classic case folder's data as CSV for predsel: the values of each
// line split at blanks, the group code last, whole as the classic program
// takes it (1.9 is group 1, -0.5 group 0); "v1", ... and "group".
std::string csvOfClassicData(const std::string& data, int p) {
  std::string csv;
  for (int v = 1; v <= p; ++v) csv += "v" + std::to_string(v) + ",";
  csv += "group\n";
  for (const std::string& line : lines(data)) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    if (fields.empty()) continue;
    for (std::size_t k = 0; k + 1 < fields.size(); ++k) csv += fields[k] + ",";
    csv += std::to_string(static_cast<long>(std::stod(fields.back()))) + "\n";
  }
  return csv;
}

// The classic listing's tables: the overall one, then each size's.
std::vector<std::vector<HitRow>> classicTables(const std::string& listing) {
  std::vector<std::vector<HitRow>> tables(1);
  bool perSize = false;
  for (const std::string& line : lines(listing)) {
    if (line.find("best subsets of each size") != std::string::npos) perSize = true;
    if (line.find("subsets with the highest total hit rate") == std::string::npos && !perSize && tables[0].empty() &&
        line.find("Total") == std::string::npos)
      continue;
    if (line.size() < 22 || line.find_first_not_of(" 0123456789") != std::string::npos) continue;
    std::istringstream in(line);
    HitRow row;
    int total = 0, v = 0;
    in >> row.one >> row.two >> total;
    while (in >> v) row.variables.push_back(v);
    if (row.variables.empty()) continue;
    if (perSize && (tables.size() == 1 || tables.back().back().variables.size() != row.variables.size()))
      tables.emplace_back();
    tables.back().push_back(row);
  }
  return tables;
}

// Two tables of one kind agree when their rows above the last row's total
// are the same rows in the same order (the classic rows of equal totals in
// predsel's order), and they hold as many rows of that total: where a table
// ends among tied subsets, each program keeps the first it ranks.
void expectSameTable(std::vector<HitRow> classic, const std::vector<HitRow>& predsel, const std::string& what) {
  SCOPED_TRACE(what);
  inRankOrder(classic.begin(), classic.end());
  ASSERT_EQ(predsel.size(), classic.size());
  if (classic.empty()) return;
  const int last = classic.back().one + classic.back().two;
  for (std::size_t k = 0; k < classic.size(); ++k) {
    if (classic[k].one + classic[k].two == last) {
      EXPECT_EQ(predsel[k].one + predsel[k].two, last) << k;
      continue;
    }
    EXPECT_EQ(predsel[k], classic[k]) << k;
  }
}

TEST(HitRate, SameSubsetsAndCountsAsTheClassicProgramOnEveryCaseOfItsOwn) {
  struct Classic {
    const char* folder;
    const char* data;
    int p;
    std::vector<std::string> options;  // the groups, forced variables and priors its answers give
  };
  const Classic cases[] = {
      {"forced_two_unequal_priors", "FRC.DAT", 4, {"--groups", "1,2", "--forced", "v3,v1", "--priors", "0.2,0.8"}},
      {"large_offset", "OFFSET.DAT", 1, {"--groups", "1,2"}},
      {"p9_two_blocks", "P9.DAT", 9, {"--groups", "1,2"}},
      {"screening_codes", "SCREEN.DAT", 2, {"--groups", "1,0"}},
      {"singular_variable", "SING.DAT", 2, {"--groups", "1,2"}},
      {"small_hand_checked", "SMALL.DAT", 2, {"--groups", "1,2"}},
      {"p1_blank_name_from_args", "ONE.DAT", 1, {"--groups", "1,2"}},
      {"iris", "IRISVV.DAT", 4, {"--groups", "1,2"}},
      {"raw_units_breast_cancer", "BCRAW5.DAT", 5, {"--groups", "1,2"}},
  };
  for (const Classic& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = std::string("tests/e2e/hitrankr/") + c.folder;
    const std::vector<std::vector<HitRow>> classic =
        classicTables(harness::readFile(harness::sourcePath(folder + "/expected/files/HITRANKR.LIS")));
    std::size_t perSize = 0;
    for (std::size_t t = 1; t < classic.size(); ++t) perSize = std::max(perSize, classic[t].size());
    // The classic program's missing-value code, -9, as the files write it.
    std::vector<std::string> arguments = {"hitrate",   "data.csv", "--group",         "group",
                                          "--missing", "-9,-9.0",  "--best",          std::to_string(classic[0].size()),
                                          "--csv",     "out.csv",  "--best-per-size", std::to_string(perSize)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const std::string data = harness::readFile(harness::sourcePath(folder + "/input/" + c.data));
    const harness::RunResult r =
        harness::runWithFiles("predsel", arguments, {{"data.csv", csvOfClassicData(data, c.p)}});
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    std::vector<std::string> names;
    for (int v = 1; v <= c.p; ++v) names.push_back("v" + std::to_string(v));
    const std::vector<HitRow> rows = predselHitRows(r.files.at("out.csv"), names);
    std::vector<HitRow> overall(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(classic[0].size()));
    expectSameTable(classic[0], overall, "overall");
    std::size_t at = classic[0].size();
    for (std::size_t t = 1; t < classic.size(); ++t) {
      ASSERT_LE(at + classic[t].size(), rows.size());
      const std::vector<HitRow> size(rows.begin() + static_cast<std::ptrdiff_t>(at),
                                     rows.begin() + static_cast<std::ptrdiff_t>(at + classic[t].size()));
      expectSameTable(classic[t], size, "size " + std::to_string(classic[t].front().variables.size()));
      at += classic[t].size();
    }
    EXPECT_EQ(at, rows.size());
  }
}

// A number as the classic report's Fw.d prints it: no digit before the
// point when the integer part is zero.
std::string fortranF(double value, int width, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width + 1, decimals, value);
  std::string s = text;
  const std::size_t zero = s.find("0.");
  if (zero != std::string::npos && (zero == 0 || s[zero - 1] == ' ' || s[zero - 1] == '-')) s.erase(zero, 1);
  return s.substr(s.size() - static_cast<std::size_t>(width));
}

struct URatioRow {
  double u;
  std::vector<int> variables;
};

TEST(AllSubsets, SameListsAsTheClassicProgramOnOneThreadAndOnSeveral) {
  // The classic program keeps U in 32 bits: the same subsets in the same
  // order, and the ratios to its seven digits.
  std::vector<URatioRow> classic;
  for (const std::string& line :
       lines(harness::readFile(harness::sourcePath("tests/e2e/allusets/iris/expected/files/IRIS.RPT")))) {
    double u = 0;
    if (line.size() > 17 && line[0] == ' ' && std::sscanf(line.c_str(), "%lf", &u) == 1) {
      URatioRow row{u, {}};
      for (std::size_t k = 17; k + 2 <= line.size(); k += 2) row.variables.push_back(std::stoi(line.substr(k, 2)));
      classic.push_back(row);
    }
  }
  ASSERT_EQ(classic.size(), 15u);
  const std::vector<std::string> names = {"sepal_length", "sepal_width", "petal_length", "petal_width"};
  std::string first;
  for (const char* threads : {"1", "3", "15"}) {
    const harness::RunResult r = harness::runWithFiles(
        "predsel", {"allsubsets", "iris.csv", "--group", "species", "--csv", "out.csv", "--threads", threads},
        {{"iris.csv", example("data/iris.csv")}});
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    std::vector<URatioRow> rows;
    for (const std::string& line : lines(r.files.at("out.csv"))) {
      if (line.rfind("size,", 0) != 0) continue;
      std::vector<std::string> f;
      std::istringstream in(line);
      std::string field;
      while (std::getline(in, field, ',')) f.push_back(field);
      URatioRow row{std::stod(f[4]), {}};
      std::istringstream vars(f[3]);
      while (std::getline(vars, field, ';'))
        for (std::size_t k = 0; k < names.size(); ++k)
          if (names[k] == field) row.variables.push_back(static_cast<int>(k) + 1);
      rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), classic.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k].variables, classic[k].variables) << k;
      EXPECT_NEAR(rows[k].u, classic[k].u, 5e-6 * classic[k].u + 5e-8) << k;
    }
    if (first.empty()) first = r.output + r.files.at("out.csv");
    EXPECT_EQ(r.output + r.files.at("out.csv"), first) << threads << " threads";
  }
}

TEST(Exchange, SameBlocksAsTheClassicProgramFromTheSameMatrices) {
  // The classic example's E and H as two CSV files; the classic report's
  // members in their search order, lambda, F and the probability to its
  // decimals.
  const std::vector<std::string> names = {"sepal_length", "sepal_width", "petal_length", "petal_width"};
  const std::vector<std::string> data = lines(example("lambdsel/IRISSEL.DAT"));
  std::string e = ",sepal_length,sepal_width,petal_length,petal_width\n", h = e;
  for (int row = 0; row < 8; ++row) {
    std::string line = names[static_cast<std::size_t>(row % 4)];
    for (int c = 0; c < 4; ++c) line += "," + data[static_cast<std::size_t>(5 + row)].substr(12 * c, 12);
    (row < 4 ? e : h) += line + "\n";
  }
  const harness::RunResult r =
      harness::runWithFiles("predsel",
                            {"exchange", "--error-matrix", "E.csv", "--hypothesis-matrix", "H.csv", "--error-df", "147",
                             "--hypothesis-df", "2", "--min-size", "1", "--max-size", "3", "--json", "out.json"},
                            {{"E.csv", e}, {"H.csv", h}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const std::string classic =
      harness::readFile(harness::sourcePath("tests/e2e/lambdsel/iris/expected/files/IRISSEL.RPT"));
  const std::string json = r.files.at("out.json");
  // Size 3: X( 4) X( 2) X( 3), lambda .02498, F 4.754, probability .010.
  EXPECT_NE(classic.find("X( 4)   X( 2)   X( 3)"), std::string::npos);
  EXPECT_NE(json.find("\"search_order\": [\n        \"petal_width\",\n        \"sepal_width\",\n        "
                      "\"petal_length\"\n      ]"),
            std::string::npos)
      << json;
  std::vector<double> lambdas, fs, ps;
  for (const std::string& line : lines(json)) {
    const auto number = [&](const char* key, std::vector<double>& into) {
      const std::string k = std::string("\"") + key + "\": ";
      const std::size_t at = line.find(k);
      if (at != std::string::npos) into.push_back(std::stod(line.substr(at + k.size())));
    };
    number("lambda", lambdas);
    number("f_ratio", fs);
    number("p_approximation", ps);
  }
  ASSERT_EQ(lambdas.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NE(classic.find("WILKS' LAMBDA = " + fortranF(lambdas[k], 7, 5) + "\r\n"), std::string::npos) << k;
    EXPECT_NE(classic.find("MAXIMUM ADJUSTED F-RATIO = " + fortranF(fs[k], 9, 3) + " WITH"), std::string::npos) << k;
    EXPECT_NE(classic.find("PROBABILITY OF A GREATER F-RATIO = " + fortranF(ps[k], 6, 3) + "\r\n"), std::string::npos)
        << k;
  }
}

TEST(AllSubsets, BranchAndBoundListsWhatTheExhaustiveVisitLists) {
  // The wine data, and the first 20 breast cancer variables with ratios
  // close together: the same CSV and JSON lists byte for byte; the text
  // differs in its method line only.  All 30 breast cancer variables go to
  // the bound by themselves.
  const std::map<std::string, std::string> files = {{"wine.csv", example("data/wine.csv")},
                                                    {"wdbc.csv", example("data/wdbc.csv")}};
  const std::vector<std::vector<std::string>> runs = {
      {"allsubsets", "wine.csv", "--group", "cultivar", "--best", "5"},
      {"allsubsets", "wdbc.csv", "--group", "diagnosis", "--vars", "mean_radius:fractal_dimension_error"},
      {"allsubsets", "wdbc.csv", "--group", "diagnosis", "--forced", "worst_area", "--min-size", "3", "--max-size",
       "6"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run[1] + " " + run.back());
    std::string csv[2], text[2];
    int k = 0;
    for (const char* method : {"exhaustive", "bound"}) {
      std::vector<std::string> arguments = run;
      arguments.insert(arguments.end(), {"--method", method, "--csv", "out.csv", "--json", "out.json"});
      const harness::RunResult r = harness::runWithFiles("predsel", arguments, files);
      ASSERT_EQ(r.exitStatus, 0) << r.error;
      csv[k] = r.files.at("out.csv");
      const std::string json = r.files.at("out.json");
      csv[k] += json.substr(json.find("\"subsets\": ["));
      text[k] = r.output.substr(0, r.output.find("Method: ")) + r.output.substr(r.output.find("\n\nSize "));
      ++k;
    }
    EXPECT_EQ(csv[0], csv[1]);
    EXPECT_EQ(text[0], text[1]);
  }
  const harness::RunResult all =
      harness::runWithFiles("predsel", {"allsubsets", "wdbc.csv", "--group", "diagnosis"}, files);
  ASSERT_EQ(all.exitStatus, 0) << all.error;
  EXPECT_NE(all.output.find("Method: branch and bound "), std::string::npos);
}

// The exact best subsets of the exchange search are the branch and bound's
// of allsubsets on the same data: the same subsets with the same lambdas,
// to the last digit.
TEST(Exchange, ExactBestSubsetsAreTheBoundsOfAllSubsets) {
  const std::map<std::string, std::string> files = {{"wine.csv", example("data/wine.csv")}};
  const harness::RunResult exchange = harness::runWithFiles(
      "predsel", {"exchange", "wine.csv", "--group", "cultivar", "--exact", "--csv", "out.csv"}, files);
  const harness::RunResult bound =
      harness::runWithFiles("predsel",
                            {"allsubsets", "wine.csv", "--group", "cultivar", "--method", "bound", "--best", "1",
                             "--max-size", "12", "--csv", "out.csv"},
                            files);
  ASSERT_EQ(exchange.exitStatus, 0) << exchange.error;
  ASSERT_EQ(bound.exitStatus, 0) << bound.error;
  std::vector<std::string> exact, best;
  // exact,1,SIZE,VARIABLES,LAMBDA,... and size,1,SIZE,VARIABLES,LAMBDA
  for (const std::string& line : lines(exchange.files.at("out.csv")))
    if (line.rfind("exact,", 0) == 0) exact.push_back(line.substr(6, line.find(",,") - 6));
  for (const std::string& line : lines(bound.files.at("out.csv")))
    if (line.rfind("size,", 0) == 0) best.push_back(line.substr(5));
  EXPECT_EQ(exact.size(), 12u);
  EXPECT_EQ(exact, best);
}

}  // namespace
