// The same answers whatever units and origin the variables are measured in.
// Each program runs on an example and on copies of it with variables
// multiplied by powers of ten (each alone, or every one by a different
// power from 1e-6 to 1e6) or shifted by a large constant (a million times
// the variable's standard deviation), and must give the same tables,
// blocks and lists.  The examples are real data in their own units: the
// breast cancer measurements (variances about 300 000 apart) for
// hitrankr, whose fixture holds the exact leave-one-out hits, and the iris
// flowers for lambdsel and allusets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/answers.h"
#include "tests/harness/run_program.h"

namespace {

// Every digit of a double, always with a decimal point (a field without one
// would take implied decimals under an E or F descriptor with d > 0).
std::string exact(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.16e", value);
  return text;
}

// Per variable: x becomes x * scale + offset.
struct Change {
  const char* name;
  std::vector<double> scale;
  std::vector<double> offset;  // in standard deviations; empty for none
};

using Table = std::vector<std::vector<double>>;  // rows of values

Table columnsOf(const std::string& text, const std::vector<int>& widths) {
  Table rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<double> row;
    std::size_t at = 0;
    for (int w : widths) {
      row.push_back(std::stod(line.substr(at, static_cast<std::size_t>(w))));
      at += static_cast<std::size_t>(w);
    }
    rows.push_back(row);
  }
  return rows;
}

double standardDeviation(const Table& rows, std::size_t v) {
  double mean = 0;
  for (const auto& r : rows) mean += r[v];
  mean /= static_cast<double>(rows.size());
  double sum = 0;
  for (const auto& r : rows) sum += (r[v] - mean) * (r[v] - mean);
  return std::sqrt(sum / static_cast<double>(rows.size() - 1));
}

// Applies a change to the first `count` columns; an offset is rounded to a
// whole number of the variable's own digits, as a baseline would be.
Table changed(const Table& rows, const Change& c, std::size_t count) {
  Table out = rows;
  for (std::size_t v = 0; v < count; ++v) {
    const double shift = c.offset.empty() ? 0.0 : std::round(c.offset[v] * standardDeviation(rows, v));
    for (auto& r : out) r[v] = r[v] * c.scale[v] + shift;
  }
  return out;
}

// ---------------------------------------------------------------- hitrankr

// The console from the first table to the end time.
std::string tables(const std::string& console) {
  const std::size_t first = console.find("The ");
  const std::size_t end = console.find("END   TIME");
  if (first == std::string::npos || end == std::string::npos) return "(no tables)";
  return console.substr(first, end - first);
}

const char* const breastCancer = "tests/e2e/hitrankr/raw_units_breast_cancer";

class HitrankrInvariance : public ::testing::TestWithParam<Change> {};

TEST_P(HitrankrInvariance, TablesOfTheBreastCancerDataStayTheExactLeaveOneOutHits) {
  const Table rows = columnsOf(harness::readFile(harness::sourcePath(std::string(breastCancer) + "/input/BCRAW5.DAT")),
                               {10, 10, 10, 10, 10, 3});
  std::string data;
  for (const auto& r : changed(rows, GetParam(), 5)) {
    for (int v = 0; v < 5; ++v) data += exact(r[v]) + ",";
    data += exact(r[5]) + "\n";
  }
  const harness::RunResult r = harness::runAnswering(
      "hitrankr", harness::answers({"5", "0", "1", "2", "31", "6", "-9", "DATA.DAT", "(6F30.0)", "0"}),
      {{"DATA.DAT", data}});
  EXPECT_EQ(r.exitStatus, 0);
  const std::string expected = harness::readFile(harness::sourcePath(std::string(breastCancer) + "/expected/stdout"));
  EXPECT_EQ(harness::visible(tables(r.output)), harness::visible(tables(expected)));
}

INSTANTIATE_TEST_SUITE_P(Changes, HitrankrInvariance,
                         ::testing::Values(Change{"texture_in_units_of_a_million", {1e-6, 1, 1, 1, 1}, {}},
                                           Change{"fractal_dimension_in_units_of_a_millionth", {1, 1, 1, 1, 1e6}, {}},
                                           Change{"each_its_own_power_of_ten", {1e-6, 1e6, 1e-3, 1e3, 1e2}, {}},
                                           Change{"texture_offset", {1, 1, 1, 1, 1}, {1e6, 0, 0, 0, 0}},
                                           Change{"every_variable_offset", {1, 1, 1, 1, 1}, {1e6, 1e6, 1e6, 1e6, 1e6}},
                                           Change{
                                               "scaled_and_offset", {1e3, 1e-3, 1e6, 1, 1e-6}, {1e6, 0, 1e6, 0, 1e6}}),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- lambdsel

// The report from the first subset block on.
std::string blocks(const std::string& report) {
  const std::size_t first = report.find(",....");
  return first == std::string::npos ? "(no blocks)" : report.substr(first);
}

class LambdselInvariance : public ::testing::TestWithParam<Change> {};

TEST_P(LambdselInvariance, BlocksOfTheIrisMatricesStayTheSame) {
  // A variable measured in units c times larger has its rows and columns of
  // E and H multiplied by c.
  const Change& c = GetParam();
  std::istringstream lines(harness::readFile(harness::sourcePath("examples/lambdsel/IRISSEL.DAT")));
  std::string line, input;
  for (int record = 1; std::getline(lines, line); ++record) {
    if (record == 5) {
      input += "(4E26.17)\n";
    } else if (record <= 5) {
      input += line + "\n";
    } else {
      const std::size_t row = static_cast<std::size_t>((record - 6) % 4);
      for (std::size_t column = 0; column < 4; ++column) {
        const double x = std::stod(line.substr(12 * column, 12)) * (c.scale[row] * c.scale[column]);
        const std::string value = exact(x);
        input += std::string(26 - value.size(), ' ') + value;
      }
      input += "\n";
    }
  }
  const harness::RunResult r = harness::runAnswering("lambdsel", "IRISSEL.DAT\n", {{"IRISSEL.DAT", input}});
  EXPECT_EQ(r.exitStatus, 0);
  const std::string expected =
      harness::readFile(harness::sourcePath("tests/e2e/lambdsel/iris/expected/files/IRISSEL.RPT"));
  EXPECT_EQ(harness::visible(blocks(harness::fileLeft(r, "IRISSEL.RPT"))), harness::visible(blocks(expected)));
}

INSTANTIATE_TEST_SUITE_P(Changes, LambdselInvariance,
                         ::testing::Values(Change{"sepal_width_in_kilometres", {1, 1e-5, 1, 1}, {}},
                                           Change{"petal_width_in_units_of_a_millionth", {1, 1, 1, 1e6}, {}},
                                           Change{"each_its_own_power_of_ten", {1e-6, 1e6, 1e-3, 1e3}, {}},
                                           Change{"all_in_units_of_a_million", {1e-6, 1e-6, 1e-6, 1e-6}, {}}),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- allusets

struct UratioLine {
  double u;
  std::string members;
};

// The listed lines of a report: U and the member numbers.
std::vector<UratioLine> listedLines(const std::string& report) {
  std::vector<UratioLine> lines;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    double u = 0;
    if (line.size() > 17 && line[0] == ' ' && std::sscanf(line.c_str(), "%lf", &u) == 1)
      lines.push_back({u, line.substr(17)});
  }
  return lines;
}

std::string allusetsInput(const Table& observations) {
  std::istringstream lines(harness::readFile(harness::sourcePath("examples/IRIS.INP")));
  std::string line, input;
  for (int record = 1; record <= 3 && std::getline(lines, line); ++record) input += line + "\n";
  input += "(4E17.9)\n";
  for (const auto& r : observations) {
    for (double x : r) {
      char field[24];
      std::snprintf(field, sizeof field, "%17.9e", static_cast<double>(static_cast<float>(x)));
      input += field;
    }
    input += "\n";
  }
  return input;
}

harness::RunResult allusets(const std::string& input) {
  return harness::runAnswering("allusets", "IRIS.INP\n", {{"IRIS.INP", input}});
}

Table irisObservations() {
  std::string text = harness::readFile(harness::sourcePath("examples/IRIS.INP"));
  for (int record = 0; record < 4; ++record) text.erase(0, text.find('\n') + 1);
  return columnsOf(text, {5, 5, 5, 5});
}

class AllusetsInvariance : public ::testing::TestWithParam<Change> {};

TEST_P(AllusetsInvariance, ListsOfTheIrisFlowersStayTheSame) {
  // The observations are 32-bit floats: a value multiplied by a power of ten
  // is rounded again, so U may move in its last digit; the subsets listed
  // and their order may not.
  const std::string expected =
      harness::readFile(harness::sourcePath("tests/e2e/allusets/iris/expected/files/IRIS.RPT"));
  const harness::RunResult r = allusets(allusetsInput(changed(irisObservations(), GetParam(), 4)));
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  const std::vector<UratioLine> got = listedLines(harness::fileLeft(r, "IRIS.RPT"));
  const std::vector<UratioLine> want = listedLines(expected);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].members, want[k].members) << k;
    EXPECT_NEAR(got[k].u, want[k].u, 2e-6 * want[k].u + 1e-7) << got[k].members;
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, AllusetsInvariance,
                         ::testing::Values(Change{"sepal_length_in_units_of_a_millionth", {1e6, 1, 1, 1}, {}},
                                           Change{"petal_width_in_units_of_a_million", {1, 1, 1, 1e-6}, {}},
                                           Change{"each_its_own_power_of_ten", {1e-6, 1e6, 1e-3, 1e3}, {}}),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST(AllusetsInvariance, AnOffsetExactInThirtyTwoBitsChangesNoByteOfTheReport) {
  // Values 12345.678901 + 0.01 z, exact as 32-bit floats, and the same
  // values minus 12345 (also exact): the deviations from any one of them are
  // the same numbers, and so must be every U ratio.
  const Table iris = irisObservations();
  Table offset = iris, near = iris;
  for (std::size_t n = 0; n < iris.size(); ++n)
    for (std::size_t v = 0; v < 4; ++v) {
      const float x = static_cast<float>(12345.678901 + 0.01 * iris[n][v]);
      offset[n][v] = x;
      near[n][v] = static_cast<float>(x - 12345.0f);
      ASSERT_EQ(static_cast<float>(near[n][v]) + 12345.0f, x);
    }
  const harness::RunResult far = allusets(allusetsInput(offset));
  const harness::RunResult close = allusets(allusetsInput(near));
  EXPECT_EQ(far.exitStatus, 0) << far.error;
  EXPECT_EQ(close.exitStatus, 0) << close.error;
  EXPECT_EQ(harness::visible(harness::fileLeft(far, "IRIS.RPT")),
            harness::visible(harness::fileLeft(close, "IRIS.RPT")));
  EXPECT_EQ(listedLines(harness::fileLeft(far, "IRIS.RPT")).size(), 15u);
}

}  // namespace
