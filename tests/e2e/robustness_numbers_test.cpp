// Numerical extremes in each program: values near the ends of the range a
// field can give, a variable constant within groups, exactly collinear
// variables, and very small groups.  Each ends with a clear message or a
// correct result; never with a wrong one that looks like a result, and
// never with the texts of infinities or undefined numbers.
//
// Scaling by a power of two is exact in binary floating point, so the data
// of an example scaled so must give its results exactly: the scaled runs
// are checked against the examples' own reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/robustness_support.h"
#include "tests/harness/answers.h"

namespace {

using namespace robustness;

bool showsUndefined(const std::string& text) {
  return text.find("NaN") != std::string::npos || text.find("Inf") != std::string::npos;
}

std::string exact(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// ---------------------------------------------------------------- hitrankr

// The iris data file of hitrankr with each value passed through `change`
// (variable 1..4, value), written comma-separated for the FORMAT (5F30.0).
std::string irisData(const std::function<double(int, double)>& change) {
  std::istringstream lines(example("IRISVV.DAT"));
  std::string line, out;
  while (std::getline(lines, line)) {
    for (int v = 1; v <= 4; ++v) out += exact(change(v, std::stod(line.substr(5 * (v - 1), 5)))) + ",";
    out += line.substr(20, 3) + "\n";
  }
  return out;
}

harness::RunResult hitrankr(const std::string& data, int bestTotal = 10, int bestPerSize = 3) {
  return harness::runAnswering("hitrankr",
                               harness::answers({"4", "0", "1", "2", std::to_string(bestTotal),
                                                 std::to_string(bestPerSize), "-9", "DATA.DAT", "(5F30.0)", "0"}),
                               {{"DATA.DAT", data}});
}

// The console from the first table to the end time.
std::string tables(const std::string& console) {
  const std::size_t first = console.find("The ");
  const std::size_t end = console.find("END   TIME");
  if (first == std::string::npos || end == std::string::npos) return "(no tables)";
  return console.substr(first, end - first);
}

TEST(HitrankrExtremes, DataScaledByPowersOfTwoFarFromOneGiveTheExampleTablesExactly) {
  const std::string expected =
      tables(harness::readFile(harness::sourcePath("tests/e2e/hitrankr/iris/expected/stdout")));
  // 2^330 is about 2e99, 2^-300 about 5e-91: covariances near 1e199 and
  // 1e-181, whose sums of squares lie beyond the range of a double.
  for (int exponent : {330, -300}) {
    const harness::RunResult r = hitrankr(irisData([&](int, double x) { return std::ldexp(x, exponent); }));
    EXPECT_EQ(r.exitStatus, 0) << exponent;
    EXPECT_EQ(harness::visible(tables(r.output)), harness::visible(expected)) << exponent;
  }
}

struct StopCase {
  const char* name;
  double scale;
  const char* message;
};

class HitrankrOutOfRange : public ::testing::TestWithParam<StopCase> {};

TEST_P(HitrankrOutOfRange, StopsAfterSubjectsReadWithAMessageInsteadOfUndefinedStatistics) {
  const StopCase& c = GetParam();
  const harness::RunResult r = hitrankr(irisData([&](int v, double x) { return v == 3 ? x * c.scale : x; }));
  EXPECT_EQ(r.exitStatus, 1);  // the program's own failure: its message, no stop message
  EXPECT_EQ(r.error, "");
  const std::string stop = std::string("SUBJECTS READ =    100\r\n\r\n\r\n") + c.message + "\r\n";
  EXPECT_EQ(r.output.substr(r.output.size() - std::min(r.output.size(), stop.size())), stop)
      << harness::visible(r.output);
  EXPECT_FALSE(showsUndefined(r.output));
  const std::string listing = r.files.at("HITRANKR.LIS");
  const std::string last = "\r\n SUBJECTS READ =    100\r\n";
  EXPECT_EQ(listing.substr(listing.size() - last.size()), last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitrankrOutOfRange,
    ::testing::Values(StopCase{"squares_overflow", 1e200,
                               "***ERROR:  Data values too large - their squares exceed the range of the computation."},
                      StopCase{"squares_underflow", 1e-160,
                               "***ERROR:  Data values too small - their squares fall below the range of the "
                               "computation."}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The rows of both tables: "hits1 hits2 total v1 v2 ...", one per line.
std::vector<std::string> tableRows(const std::string& console) {
  std::vector<std::string> rows;
  std::istringstream lines(tables(console));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 21 && line.find_first_not_of(" 0123456789") == std::string::npos) rows.push_back(line);
  }
  return rows;
}

std::string variablesOf(const std::string& row) { return row.substr(20); }

TEST(HitrankrExtremes, AVariableConstantToRoundingWithinGroupsIsLeftOutNotScoredAsZeroHits) {
  // 0.1 in every record: the sums leave a variance of rounding noise, not 0.
  const harness::RunResult r = hitrankr(irisData([](int v, double x) { return v == 2 ? 0.1 : x; }), 20, 5);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.output.find("NOTE:     8 subset(s) left out: singular covariance within the subset\r\n"
                          "First left out: variables  2\r\n"),
            std::string::npos)
      << harness::visible(r.output);
  const std::vector<std::string> rows = tableRows(r.output);
  EXPECT_EQ(rows.size(), 7u + 7u);  // the 7 subsets without variable 2, in both tables
  for (const std::string& row : rows) EXPECT_EQ(variablesOf(row).find('2'), std::string::npos) << row;
}

TEST(HitrankrExtremes, ExactlyCollinearVariablesLeaveTheirSubsetsOutInsteadOfScoringRoundingNoise) {
  // Variable 4 is variable 1 plus variable 3, exactly in decimal.
  std::istringstream lines(example("IRISVV.DAT"));
  std::string line, data;
  while (std::getline(lines, line)) {
    char sum[8];
    std::snprintf(sum, sizeof sum, "%5.1f", std::stod(line.substr(0, 5)) + std::stod(line.substr(10, 5)));
    data += line.substr(0, 15) + sum + line.substr(20) + "\n";
  }
  const harness::RunResult r = harness::runAnswering(
      "hitrankr", harness::answers({"4", "0", "1", "2", "20", "5", "-9", "DATA.DAT", "(4F5.1,F3.0)", "0"}),
      {{"DATA.DAT", data}});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.output.find("NOTE:     2 subset(s) left out: singular covariance within the subset\r\n"
                          "First left out: variables  1  3  4\r\n"),
            std::string::npos)
      << harness::visible(r.output);
  for (const std::string& row : tableRows(r.output)) {
    EXPECT_NE(variablesOf(row), "  1  3  4");
    EXPECT_NE(variablesOf(row), "  1  2  3  4");
  }
}

TEST(HitrankrExtremes, AGroupOfTwoSubjectsIsClassifiedLeavingEachOfThemOut) {
  // Only the first two flowers of group one are kept (the others get code 3).
  std::istringstream lines(example("IRISVV.DAT"));
  std::string line, data;
  int groupOne = 0;
  while (std::getline(lines, line)) {
    if (line.substr(20) == "  1" && ++groupOne > 2) line.replace(20, 3, "  3");
    data += line + "\n";
  }
  const harness::RunResult r = harness::runAnswering(
      "hitrankr", harness::answers({"4", "0", "1", "2", "20", "5", "-9", "DATA.DAT", "(4F5.1,F3.0)", "0"}),
      {{"DATA.DAT", data}});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.output.find("GROUP ONE (N =   2) MEANS"), std::string::npos);
  EXPECT_FALSE(showsUndefined(r.output));
  const std::vector<std::string> rows = tableRows(r.output);
  ASSERT_FALSE(rows.empty());
  for (const std::string& row : rows) {
    int one = 0, two = 0, total = 0;
    ASSERT_EQ(std::sscanf(row.c_str(), "%d %d %d", &one, &two, &total), 3) << row;
    EXPECT_LE(one, 2) << row;
    EXPECT_LE(two, 50) << row;
    EXPECT_EQ(one + two, total) << row;
  }
}

// ---------------------------------------------------------------- lambdsel

// The lambdsel iris example with every matrix element passed through `change`,
// written for the FORMAT (4E26.17).
std::string selectionInput(const std::function<double(int, int, double)>& change, const std::string& report) {
  std::istringstream lines(example("lambdsel/IRISSEL.DAT"));
  std::string line, out;
  for (int record = 1; std::getline(lines, line); ++record) {
    if (record == 1) {
      out += report + "\n";
    } else if (record == 5) {
      out += "(4E26.17)\n";
    } else if (record <= 5) {
      out += line + "\n";
    } else {
      const int row = (record - 6) % 4 + 1;
      for (int column = 1; column <= 4; ++column) {
        const std::string value = exact(change(row, column, std::stod(line.substr(12 * (column - 1), 12))));
        out += std::string(26 - value.size(), ' ') + value;
      }
      out += "\n";
    }
  }
  return out;
}

harness::RunResult lambdsel(const std::string& input, int timeoutSeconds = 60) {
  harness::RunSpec spec;
  spec.program = "lambdsel";
  spec.input = "SEL.DAT\n";
  spec.files = {{"SEL.DAT", input}};
  spec.timeoutSeconds = timeoutSeconds;
  return harness::runProgram(spec);
}

// The report from the first subset block on.
std::string blocks(const std::string& report) {
  const std::size_t first = report.find(",....");
  return first == std::string::npos ? "(no blocks)" : report.substr(first);
}

TEST(LambdselExtremes, MatricesScaledByLargePowersOfTwoGiveTheExampleBlocksExactly) {
  // Near 1e273 and 1e93.
  const std::string expected =
      blocks(harness::readFile(harness::sourcePath("tests/e2e/lambdsel/iris/expected/files/IRISSEL.RPT")));
  for (int exponent : {900, 300}) {
    const harness::RunResult r =
        lambdsel(selectionInput([&](int, int, double x) { return std::ldexp(x, exponent); }, "SEL.RPT"));
    EXPECT_EQ(r.exitStatus, 0) << exponent;
    EXPECT_EQ(harness::visible(blocks(harness::fileLeft(r, "SEL.RPT"))), harness::visible(expected)) << exponent;
  }
}

struct RejectCase {
  const char* name;
  std::function<double(int, int, double)> change;
  const char* reason;
};

class LambdselRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(LambdselRejects, BeforeTheSearchWithTheReasonOnTheConsoleAndInTheReport) {
  const RejectCase& c = GetParam();
  // Without the check an unsymmetric matrix makes the exchanges go round
  // for ever: the short timeout turns that into a failure.
  const harness::RunResult r = lambdsel(selectionInput(c.change, "SEL.RPT"), 20);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.output, std::string("   ENTER INPUT FILENAME:   ***ERROR:  ") + c.reason + "\r\n");
  const std::string report = harness::fileLeft(r, "SEL.RPT");
  const std::string tail = std::string("\r\n**** NO SEARCH WAS RUN: ") + c.reason + "\r\n";
  ASSERT_GE(report.size(), tail.size());
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
  EXPECT_EQ(report.find("SUBSET OF SIZE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LambdselRejects,
    ::testing::Values(RejectCase{"error_not_symmetric",
                                 [](int i, int j, double x) { return i == 2 && j == 3 ? x * 0.5 : x; },
                                 "THE ERROR MATRIX IS NOT SYMMETRIC: ROW 2, COLUMN 3 DIFFERS FROM ROW 3, COLUMN 2."},
                      RejectCase{"total_beyond_the_range",
                                 [](int i, int j, double x) { return i == 1 && j == 1 ? 1.5e308 : x; },
                                 "ROW 1, COLUMN 1 OF ERROR + HYPOTHESIS IS BEYOND THE RANGE OF 64-BIT NUMBERS."}),
    [](const ::testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

// E and H of four variables, row by row, under (4F12.0), sizes 1 to 3.
// The run ends normally and prints no undefined number; its report.
std::string fourVariablesReport(const std::vector<double>& e, const std::vector<double>& h) {
  const harness::RunResult r =
      lambdsel(selectionFile("SEL.RPT\n 4 50  2 1 3\n\nFOUR VARIABLES\n(4F12.0)\n", 4, e, h, "%12.4g"));
  EXPECT_EQ(r.exitStatus, 0);
  const std::string report = harness::fileLeft(r, "SEL.RPT");
  EXPECT_FALSE(showsUndefined(report));
  return report;
}

TEST(LambdselExtremes, AConstantVariableNeverEntersASubset) {
  // Variable 4 has no variation at all: its row and column are zero in both.
  const std::vector<double> e = {10, 2, 1, 0, 2, 10, 3, 0, 1, 3, 10, 0, 0, 0, 0, 0};
  const std::vector<double> h = {5, 1, 0, 0, 1, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  const std::string report = fourVariablesReport(e, h);
  EXPECT_NE(report.find("*** SUBSET OF SIZE  3 ***\r\n\r\nX( 3)   X( 2)   X( 1)\r\n"), std::string::npos)
      << harness::visible(report);
  // Said once, before the blocks, and in no block.
  const std::string notice =
      "\r\n**** X( 4) HAS NO VARIATION WITHIN GROUPS (ITS ERROR VARIANCE IS 0):\r\n     IT IS LEFT OUT OF THE "
      "SEARCH.\r\n,";
  ASSERT_NE(report.find(notice), std::string::npos) << harness::visible(report);
  EXPECT_EQ(report.find("X( 4)", report.find(notice) + notice.size()), std::string::npos);
  EXPECT_FALSE(showsUndefined(report));
}

TEST(LambdselExtremes, ExactlyCollinearVariablesNeverStandTogetherInASubset) {
  // Variable 3 is variable 1 plus variable 2 in E: beside 2 (or 1) the third
  // of them has no residual error variance and is skipped.
  const std::vector<double> e = {1, 2, 3, 0, 2, 5, 7, 0, 3, 7, 10, 0, 0, 0, 0, 1};
  const std::vector<double> h = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::string report = fourVariablesReport(e, h);
  EXPECT_NE(report.find("*** SUBSET OF SIZE  3 ***\r\n\r\nX( 4)   X( 2)   X( 3)\r\n"), std::string::npos)
      << harness::visible(report);
}

TEST(LambdselExtremes, MatricesOfAVerySmallScaleGiveTheExampleBlocks) {
  // Residual error variances near 1e-12: dependence is judged relative to
  // each variable's own error variance, so the scale changes nothing.
  const std::string expected =
      blocks(harness::readFile(harness::sourcePath("tests/e2e/lambdsel/iris/expected/files/IRISSEL.RPT")));
  for (double scale : {1e-12, 0x1p-300}) {
    const harness::RunResult r = lambdsel(selectionInput([&](int, int, double x) { return x * scale; }, "SEL.RPT"));
    EXPECT_EQ(r.exitStatus, 0) << scale;
    EXPECT_EQ(harness::visible(blocks(harness::fileLeft(r, "SEL.RPT"))), harness::visible(expected)) << scale;
  }
}

// ---------------------------------------------------------------- allusets

// The allusets iris input with every observation scaled by 2^exponent.
std::string scaledObservations(int exponent) {
  std::istringstream lines(example("IRIS.INP"));
  std::string line, out;
  for (int record = 1; std::getline(lines, line); ++record) {
    if (record == 4) {
      out += "(4E17.9)\n";
    } else if (record < 4) {
      out += line + "\n";
    } else {
      for (int v = 0; v < 4; ++v) {
        char field[24];
        std::snprintf(field, sizeof field, "%17.9e", std::ldexp(std::stof(line.substr(5 * v, 5)), exponent));
        out += field;
      }
      out += "\n";
    }
  }
  return out;
}

TEST(AllusetsExtremes, ObservationsScaledByPowersOfTwoNearTheEndsOfTheFloatRangeGiveTheExampleReport) {
  const std::string expected =
      harness::readFile(harness::sourcePath("tests/e2e/allusets/iris/expected/files/IRIS.RPT"));
  // 2^120 times the data is near 1e37, 2^-120 near 1e-36 (32-bit floats).
  for (int exponent : {120, -120}) {
    const harness::RunResult r =
        harness::runAnswering("allusets", "IRIS.INP\n", {{"IRIS.INP", scaledObservations(exponent)}});
    EXPECT_EQ(r.exitStatus, 0) << exponent << r.error;
    EXPECT_EQ(harness::visible(harness::fileLeft(r, "IRIS.RPT")), harness::visible(expected)) << exponent;
  }
}

TEST(AllusetsExtremes, AValueBeyondTheFloatRangeEndsWithTheReadError) {
  std::string input = scaledObservations(0);
  input.replace(input.find("5.099999905e+00"), 15, "   1.0e+39     ");
  const harness::RunResult r = harness::runAnswering("allusets", "IRIS.INP\n", {{"IRIS.INP", input}});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, report("F6104: READ(IRIS.INP)", "real value out of range"));
}

TEST(AllusetsExtremes, AGroupOfTwoObservationsGivesRatiosBetweenZeroAndOne) {
  // Groups of 2, 50 and 50 flowers: the first group keeps two setosas.
  std::istringstream lines(example("IRIS.INP"));
  std::string line, input;
  for (int record = 1; std::getline(lines, line); ++record) {
    if (record == 3) line = "    2   50   50";
    if (record >= 5 + 2 && record < 5 + 50) continue;
    input += line + "\n";
  }
  const harness::RunResult r = harness::runAnswering("allusets", "IRIS.INP\n", {{"IRIS.INP", input}});
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  const std::string report = harness::fileLeft(r, "IRIS.RPT");
  EXPECT_FALSE(showsUndefined(report));
  std::istringstream rows(report);
  int listed = 0;
  while (std::getline(rows, line)) {
    double u = 0;
    if (line.size() > 16 && line[0] == ' ' && line[1] == ' ' && std::sscanf(line.c_str(), "%lf", &u) == 1) {
      EXPECT_GT(u, 0.0) << line;
      EXPECT_LT(u, 1.0) << line;
      ++listed;
    }
  }
  EXPECT_EQ(listed, 15);  // all 2^4 - 1 subsets
}

}  // namespace
