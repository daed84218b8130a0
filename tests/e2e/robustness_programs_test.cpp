// The programs' own answers to input that used to give a wrong result as a
// success: names longer than their answer field, exchanges that never
// settle, squares that underflow to exactly 0, matrices with a negative
// eigenvalue, and runs that end on a message of their own with status 0.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/robustness_support.h"
#include "tests/engines/sample_matrices.h"
#include "tests/harness/answers.h"

namespace {

using namespace robustness;

std::string tail(const std::string& text, std::size_t size) {
  return text.substr(text.size() - std::min(text.size(), size));
}

// ------------------------------------------------------------ long names

// 60 letters and ".DAT": a name of exactly 64 characters.
const std::string name64 = std::string(60, 'D') + ".DAT";

TEST(LongNames, HitrankrAsksAgainForADataFileNameLongerThanItsFieldInsteadOfOpeningItsFirst64Characters) {
  harness::RunSpec spec;
  spec.program = "hitrankr";
  // The first 64 characters of the first answer name an existing file.
  spec.input =
      harness::answers({"4", "0", "1", "2", "10", "3", "-9", name64 + ".OLD", "IRIS.DAT", "(4F5.1,F3.0)", "0"});
  spec.files = {{name64, "1 1 1 1 1\n"}, {"IRIS.DAT", example("IRISVV.DAT")}};
  const harness::RunResult r = harness::runProgram(spec);
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  EXPECT_NE(r.output.find("Enter the data file name - \r\n"
                          "***ERROR:  File name too long - at most 64 characters.\r\n"
                          "Enter the data file name - \r\n"),
            std::string::npos)
      << harness::visible(r.output);
  EXPECT_NE(r.output.find("SUBJECTS READ =    100"), std::string::npos);
  // A name of exactly 64 characters is taken.
  spec.input = irisAnswers(name64);
  spec.files = {{name64, example("IRISVV.DAT")}};
  const harness::RunResult whole = harness::runProgram(spec);
  EXPECT_EQ(whole.exitStatus, 0) << whole.error;
  EXPECT_EQ(whole.output.find("too long"), std::string::npos);
  EXPECT_NE(whole.output.find("FILE NAME =                 " + name64 + "\r\n"), std::string::npos);
}

struct NameCase {
  const char* program;
  const char* input;  // the bundled example given as the input file
  const char* report;
};

class LongInputNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(LongInputNames, AreAskedForAgainInsteadOfOpeningTheirFirst24Characters) {
  const NameCase& c = GetParam();
  harness::RunSpec spec;
  spec.program = c.program;
  // "SEL.DAT_OF_YESTERDAY.DAT": 24 characters naming an existing file (a
  // copy of the same input, so a cut name would run as well).
  spec.input = "SEL.DAT_OF_YESTERDAY.DAT.OLD\nSEL.DAT\n";
  spec.files = {{"SEL.DAT", example(c.input)}, {"SEL.DAT_OF_YESTERDAY.DAT", "not an input file\n"}};
  const harness::RunResult r = harness::runProgram(spec);
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  EXPECT_EQ(r.output,
            "   ENTER INPUT FILENAME:   ***ERROR:  THE FILE NAME IS LONGER THAN 24 CHARACTERS.\r\n"
            "   ENTER INPUT FILENAME:  \r\nStop - Program terminated.\r\n\r\n");
  EXPECT_NE(harness::fileLeft(r, c.report), "");
}

// The program on its example input with record 1 replaced by `record`.
harness::RunResult withRecordOne(const NameCase& c, const std::string& record) {
  std::string input = example(c.input);
  input.replace(0, input.find('\n'), record);
  return harness::runAnswering(c.program, "SEL.DAT\n", {{"SEL.DAT", input}});
}

TEST_P(LongInputNames, AReportNameLongerThan24EndsTheRunBeforeAnyFileIsCreated) {
  const harness::RunResult r = withRecordOne(GetParam(), "REPORT_OF_THE_IRIS_FLOWERS.RPT");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "   ENTER INPUT FILENAME:   ***ERROR:  THE REPORT FILE NAME IS LONGER THAN 24 CHARACTERS.\r\n");
  EXPECT_EQ(r.files.size(), 1u);  // the input alone: no report under the cut name "REPORT_OF_THE_IRIS_FLOWE"
}

TEST_P(LongInputNames, ANoteAfterTheReportNameIsNoPartOfIt) {
  // Columns 1-24 hold the name and blanks, a note follows: the name is whole.
  const harness::RunResult r = withRecordOne(GetParam(), "IRIS.RPT                the iris flowers");
  EXPECT_EQ(r.exitStatus, 0) << r.output;
  EXPECT_EQ(r.files.count("IRIS.RPT"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Programs, LongInputNames,
                         ::testing::Values(NameCase{"lambdsel", "lambdsel/IRISSEL.DAT", "IRISSEL.RPT"},
                                           NameCase{"allusets", "IRIS.INP", "IRIS.RPT"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           return std::string(info.param.program);
                         });

// ------------------------------------------------------------ lambdsel ties

// A lambdsel input of n variables under (6E26.17), E and H row by row.
std::string selectionInput(int n, const char* sizes, const std::vector<double>& e, const std::vector<double>& h) {
  const std::string head =
      "SEL.RPT\n" + std::to_string(n).insert(0, n < 10 ? " " : "") + "150  2" + sizes + "\n\nTIED RATIOS\n(6E26.17)\n";
  return selectionFile(head, n, e, h, "%26.17E", 6);
}

struct TieCase {
  const char* name;
  int n;
  const char* sizes;  // columns 9-12 of record 2
  std::vector<double> e;
  double hOverE;  // H = hOverE E: every partial lambda is 1 / (1 + hOverE)
  std::vector<int> reported;
};

class TiedRatios : public ::testing::TestWithParam<TieCase> {};

TEST_P(TiedRatios, EndWithEverySizeReported) {
  const TieCase& c = GetParam();
  std::vector<double> h = c.e;
  for (double& x : h) x *= c.hOverE;
  harness::RunSpec spec;
  spec.program = "lambdsel";
  spec.input = "SEL.DAT\n";
  spec.files = {{"SEL.DAT", selectionInput(c.n, c.sizes, c.e, h)}};
  spec.timeoutSeconds = 20;  // the exchanges went round for ever
  const harness::RunResult r = harness::runProgram(spec);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0) << r.output;
  const std::string report = harness::fileLeft(r, "SEL.RPT");
  std::vector<int> sizes;
  for (std::size_t at = report.find("*** SUBSET OF SIZE "); at != std::string::npos;
       at = report.find("*** SUBSET OF SIZE ", at + 1))
    sizes.push_back(std::stoi(report.substr(at + 19, 2)));
  EXPECT_EQ(sizes, c.reported) << harness::visible(report);
  const double ratio = 1 / (1 + c.hOverE);
  double lambda = 1;
  for (int k = 1; k <= c.reported.back(); ++k) {
    lambda *= ratio;
    char line[40];
    std::snprintf(line, sizeof line, "WILKS' LAMBDA = %8.5f", lambda);
    std::string shown = line;
    shown.erase(shown.find("0."), 1);  // no digit before the point
    if (k >= c.reported.front()) {
      EXPECT_NE(report.find(shown), std::string::npos) << shown;
    }
  }
}

// The iris error matrix, row by row.
const std::vector<double> irisE = {38.9562, 13.63,  24.6246, 5.645,  13.63, 16.962, 8.1208, 4.8084,
                                   24.6246, 8.1208, 27.2226, 6.2718, 5.645, 4.8084, 6.2718, 6.1566};

INSTANTIATE_TEST_SUITE_P(Cases, TiedRatios,
                         ::testing::Values(TieCase{"iris_h_equal_to_e", 4, " 1 3", irisE, 1.0, {1, 2, 3}},
                                           TieCase{"iris_h_equal_to_e_one_size", 4, " 2 2", irisE, 1.0, {2, 2, 2}},
                                           TieCase{"nearly_dependent_h_twice_e",
                                                   6,
                                                   " 2 5",
                                                   engines::exchange::testing::nearlyDependentE,
                                                   2.0,
                                                   {2, 3, 4, 5}}),
                         [](const ::testing::TestParamInfo<TieCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------- squares of zero

// The iris data of hitrankr times 1e-200, comma-separated for (5F30.0):
// every square underflows to exactly 0.
std::string tinyIris() {
  std::istringstream lines(example("IRISVV.DAT"));
  std::string line, out;
  while (std::getline(lines, line)) {
    for (int v = 0; v < 4; ++v) {
      char field[40];
      std::snprintf(field, sizeof field, "%.17g,", std::stod(line.substr(5 * v, 5)) * 1e-200);
      out += field;
    }
    out += line.substr(20, 3) + "\n";
  }
  return out;
}

TEST(SquaresOfZero, HitrankrStopsWithTheTooSmallMessageInsteadOfAllMeansZero) {
  const harness::RunResult r = harness::runAnswering(
      "hitrankr", harness::answers({"4", "0", "1", "2", "10", "3", "-9", "DATA.DAT", "(5F30.0)", "0"}),
      {{"DATA.DAT", tinyIris()}});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, "");
  const std::string ending =
      "SUBJECTS READ =    100\r\n\r\n\r\n***ERROR:  Data values too small - their squares fall below the range of "
      "the computation.\r\n";
  EXPECT_EQ(tail(r.output, ending.size()), ending) << harness::visible(r.output);
  EXPECT_EQ(r.output.find("singular"), std::string::npos);
  // A variable that is constant (0 everywhere) has a true sum of 0 and is
  // left to the search, as before.
  std::istringstream lines(example("IRISVV.DAT"));
  std::string line, constant;
  while (std::getline(lines, line)) constant += line.replace(5, 5, "  0.0") + "\n";
  const harness::RunResult zero = harness::runAnswering("hitrankr", irisAnswers("DATA.DAT"), {{"DATA.DAT", constant}});
  EXPECT_EQ(zero.exitStatus, 0);
  EXPECT_NE(zero.output.find("subset(s) left out: singular covariance"), std::string::npos);
}

// The iris CSV times 1e-200.
std::string tinyIrisCsv() {
  std::istringstream lines(example("data/iris.csv"));
  std::string line, out;
  std::getline(lines, line);
  out = line + "\n";
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string field;
    for (int v = 0; v < 4 && std::getline(fields, field, ','); ++v) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g,", std::stod(field) * 1e-200);
      out += text;
    }
    std::getline(fields, field);
    out += field + "\n";
  }
  return out;
}

TEST(SquaresOfZero, PredselRefusesThemInEachSearchFromData) {
  for (const char* command : {"hitrate", "exchange", "allsubsets"}) {
    std::vector<std::string> arguments = {command, "iris.csv", "--group", "species"};
    if (std::string(command) == "hitrate") arguments.insert(arguments.end(), {"--groups", "setosa,versicolor"});
    const harness::RunResult r = harness::runWithFiles("predsel", arguments, {{"iris.csv", tinyIrisCsv()}});
    EXPECT_EQ(r.exitStatus, 1) << command << r.output;
    EXPECT_EQ(r.error,
              "predsel: the values of 'sepal_length' are too small: their squares fall below the range of the "
              "computation\n")
        << command;
  }
}

// ------------------------------------------------- status of own messages

TEST(OwnMessages, GroupCodesThatMatchNoRecordEndWithStatus1AndTheStopMessage) {
  const harness::RunResult r = harness::runAnswering(
      "hitrankr", harness::answers({"4", "0", "1", "3", "10", "3", "-9", "IRIS.DAT", "(4F5.1,F3.0)", "0"}),
      {{"IRIS.DAT", example("IRISVV.DAT")}});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, "");
  const std::string ending =
      "SUBJECTS READ =    100\r\n\r\n\r\n***ERROR:  At least one group is empty - check data.\r\n"
      "Stop - Program terminated.\r\n\r\n";
  EXPECT_EQ(tail(r.output, ending.size()), ending) << harness::visible(r.output);
}

// ------------------------------------------- matrices that are not SSCPs

// E and H of three variables under (3F8.0), sizes 1 to 2.
std::string threeVariables(const std::vector<double>& e, const std::vector<double>& h) {
  return selectionFile("SEL.RPT\n 3 20  2 1 2\n\nTHREE VARIABLES\n(3F12.0)\n", 3, e, h, "%12.6g");
}

std::string matrixCsv(const std::vector<double>& m) {
  std::string text = ",a,b,c\n";
  const char* names[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    text += names[i];
    for (int j = 0; j < 3; ++j) {
      char field[32];
      std::snprintf(field, sizeof field, ",%.17g", m[static_cast<std::size_t>(3 * i + j)]);
      text += field;
    }
    text += "\n";
  }
  return text;
}

struct MatrixCase {
  const char* name;
  std::vector<double> e, h;
  const char* reason;  // "" when the matrices are accepted
};

class Definiteness : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(Definiteness, IsCheckedBeforeTheSearchRelativeToTheDiagonals) {
  const MatrixCase& c = GetParam();
  const std::string reason = c.reason;
  for (double scale : {1.0, 1e-6}) {
    std::vector<double> e = c.e, h = c.h;
    for (double& x : e) x *= scale;
    for (double& x : h) x *= scale;
    harness::RunSpec spec;
    spec.program = "lambdsel";
    spec.input = "SEL.DAT\n";
    // Printed with six digits: the scaled matrices are written as E
    // fields instead.
    std::string input = threeVariables(c.e, c.h);
    if (scale != 1.0)
      input = selectionFile("SEL.RPT\n 3 20  2 1 2\n\nTHREE VARIABLES\n(3E26.17)\n", 3, e, h, "%26.17E");
    spec.files = {{"SEL.DAT", input}};
    const harness::RunResult r = harness::runProgram(spec);
    const std::string report = harness::fileLeft(r, "SEL.RPT");
    if (reason.empty()) {
      EXPECT_EQ(r.exitStatus, 0) << scale << r.output;
      EXPECT_NE(report.find("*** SUBSET OF SIZE  2 ***"), std::string::npos) << scale;
    } else {
      EXPECT_EQ(r.exitStatus, 1) << scale;
      EXPECT_EQ(r.output, "   ENTER INPUT FILENAME:   ***ERROR:  " + reason + "\r\n") << scale;
      EXPECT_EQ(tail(report, reason.size() + 2), reason + "\r\n") << scale;
      EXPECT_EQ(report.find("SUBSET OF SIZE"), std::string::npos) << scale;
    }

    const harness::RunResult p = harness::runWithFiles("predsel",
                                                       {"exchange", "--error-matrix", "E.csv", "--hypothesis-matrix",
                                                        "H.csv", "--error-df", "20", "--hypothesis-df", "2"},
                                                       {{"E.csv", matrixCsv(e)}, {"H.csv", matrixCsv(h)}});
    if (reason.empty()) {
      EXPECT_EQ(p.exitStatus, 0) << scale << p.error;
    } else {
      EXPECT_EQ(p.exitStatus, 1) << scale;
      std::string lower = reason.substr(0, reason.size() - 1);
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(p.error, "predsel: " + lower + "\n") << scale;
      EXPECT_EQ(p.output, "") << scale;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Definiteness,
    ::testing::Values(
        MatrixCase{"error_with_a_negative_eigenvalue",
                   {10, 12, 0, 12, 10, 0, 0, 0, 5},
                   {2, 1, 0, 1, 2, 1, 0, 1, 2},
                   "THE ERROR MATRIX HAS A NEGATIVE EIGENVALUE: IT IS NOT A MATRIX OF SUMS OF SQUARES AND PRODUCTS."},
        MatrixCase{"hypothesis_with_a_negative_diagonal",
                   {4, 1, 0, 1, 4, 1, 0, 1, 4},
                   {1, 0, 0, 0, -1, 0, 0, 0, 1},
                   "THE HYPOTHESIS MATRIX HAS A NEGATIVE EIGENVALUE: IT IS NOT A MATRIX OF SUMS OF SQUARES AND "
                   "PRODUCTS."},
        // H of rank 1, as with two groups: only semi-definite, and accepted.
        MatrixCase{"hypothesis_of_rank_one", {4, 1, 0, 1, 4, 1, 0, 1, 4}, {1, 2, 3, 2, 4, 6, 3, 6, 9}, ""},
        // The same kind of H typed with four significant digits: its zero
        // eigenvalues move to about -5e-5 of the largest, and it is still
        // accepted.
        MatrixCase{"hypothesis_of_rank_one_typed_with_four_digits",
                   {4, 1, 0, 1, 4, 1, 0, 1, 4},
                   {1, 2.346, 3.789, 2.346, 5.502, 8.888, 3.789, 8.888, 14.36},
                   ""}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

}  // namespace
