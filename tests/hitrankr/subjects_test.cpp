/*
 * Checks how data records turn into kept subjects and group statistics: group codes are matched
 * after truncation, records holding the missing code or a foreign group code are dropped, and the
 * kept ones feed the sums. Most tests go through Reading, which puts the data text into a file and
 * runs readSubjects on it inside the test process. The tests then call computeGroupStatistics
 * before they compare means, covariances, mean differences or midpoints, because the reading
 * itself forms the sums these come from. The last two tests check the printed layout of indexed
 * values and of matrix blocks.
 */
#include "hitrankr/subjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "fmtio/fmtio.h"
#include "hitrankr/report.h"
#include "tests/harness/in_process.h"

namespace hitrankr {
namespace {

using harness::InProcess;

// The expected group is 1 or 2 for the code that matched, and 0 when the value belongs to neither.
struct CodeCase {
  double code;
  std::int16_t one, two;
  int group;
};

TEST(GroupCode, TruncatedTowardZeroAndSixteenBitsOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  // The fraction is dropped before matching, so 1.9 counts as 1 and -0.5 as 0. A value outside the
  // 16-bit range must match nothing: 65537 and -65535 would both wrap round to 1, yet give 0
  // against the codes 1 and 2. The range is judged after truncation, so 32767.9 still matches
  // 32767 and -32768.9 still matches -32768. When both codes are equal, the first one wins.
  const CodeCase cases[] = {
      {1.9, 1, 2, 1},          {2.0, 1, 2, 2},         {-0.5, 1, 2, 0},          {-0.5, 0, 2, 1},
      {-1.9, 0, -1, 2},        {1.0, 1, 1, 1},         {3.0, 1, 2, 0},           {65537.0, 1, 2, 0},
      {-65535.0, 1, 2, 0},     {32767.9, 1, 32767, 2}, {-32768.9, -32768, 2, 1}, {32768.0, 0, 0, 0},
      {-32769.0, -1, 0, 0},    {1e300, 1, 2, 0},       {inf, 1, 2, 0},           {-inf, 1, 2, 0},
      {std::nan(""), 0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(groupOfCode(c.code, c.one, c.two), c.group) << c.code << " with codes " << c.one << ", " << c.two;
}

TEST(MissingValue, AnyOfTheValuesIncludingTheGroupCode) {
  const double record[] = {1.0, -9.0, 3.0, 2.0};
  EXPECT_TRUE(hasMissingValue(record, 4, -9.0));
  EXPECT_FALSE(hasMissingValue(record, 1, -9.0));  // only the values asked for
  EXPECT_TRUE(hasMissingValue(record, 4, 2.0));    // the group code too
  EXPECT_FALSE(hasMissingValue(record, 4, 2.5));
  const double zeros[] = {0.0, -0.0};
  EXPECT_TRUE(hasMissingValue(zeros + 1, 1, 0.0));  // exact equality: -0 equals 0
}

// Spreads the text four characters to an element and blanks the other four, so "(3F10.0)" becomes
// "(3F1" and "0.0)". Without the test on c, positions 4 to 7 would repeat the start of the next
// element. Text beyond 80 characters is dropped.
void setFormat(RunSettings& s, const std::string& text) {
  for (int k = 0; k < 20; ++k)
    for (int c = 0; c < 8; ++c) {
      size_t at = static_cast<size_t>(4 * k + c);
      s.dataFormat[k][c] = c < 4 && at < text.size() ? text[at] : ' ';
    }
}

RunSettings settingsFor(int p, std::int16_t one, std::int16_t two, double missing, const std::string& format) {
  RunSettings s;
  s.predictorCount = static_cast<std::int16_t>(p);
  s.groupOneCode = one;
  s.groupTwoCode = two;
  s.missingCode = missing;
  setFormat(s, format);
  return s;
}

// Reads `data` under the settings, with the data file on unit 5 and the
// listing file on unit 7.
struct Reading {
  explicit Reading(const std::string& data) : run("") { run.putFile("D.DAT", data); }
  // Gives true when the run was stopped inside the reading and false when readSubjects came back,
  // so tests of good data assert false.
  bool read(const RunSettings& s) {
    return run.run([&] {
      fmtio::openUnit(5, "D.DAT", "OLD");
      fmtio::openUnit(7, "HITRANKR.LIS");
      readSubjects(s, subjects, statistics);
      fmtio::closeUnit(7);
    });
  }
  InProcess run;
  Subjects subjects;
  GroupStatistics statistics;
};

TEST(ReadSubjects, ScreensMissingCodesAndForeignGroups) {
  // Ten records: the third carries the code in a predictor, the sixth in the
  // group-code field, the eighth belongs to group 3; 1.9 counts as 1.
  Reading r(
      "1,2,1\n"
      "3,6,1.9\n"
      "-9,1,2\n"
      "2,1,2\n"
      "4,1,2\n"
      "5,5,-9\n"
      "1,1,1\n"
      "7,7,3\n"
      "0,0,2\n"
      "2,2,2\n");
  // The commas end the fields before their ten columns are used up, so the records need no
  // alignment.
  ASSERT_FALSE(r.read(settingsFor(2, 1, 2, -9.0, "(3F10.0)")));
  GroupStatistics& st = r.statistics;
  // The first count includes the three dropped records, the second does not. Records 1, 2 and 7
  // make up group one, and records 4, 5, 9 and 10 group two.
  EXPECT_EQ(st.subjectsRead, 10);
  EXPECT_EQ(st.subjectCount, 7);
  EXPECT_EQ(st.groupSizes[0], 3);
  EXPECT_EQ(st.groupSizes[1], 4);
  const double kept[7][3] = {{1, 2, 1}, {3, 6, 1}, {2, 1, 2}, {4, 1, 2}, {1, 1, 1}, {0, 0, 2}, {2, 2, 2}};
  ASSERT_EQ(r.subjects.count(), 7);
  // Subjects and predictors count from 1 in value(), while the group array is indexed from 0.
  for (int n = 1; n <= 7; ++n) {
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(r.subjects.value(n, i), kept[n - 1][i - 1]) << n << "," << i;
    EXPECT_EQ(r.subjects.group[n - 1], kept[n - 1][2]) << n;
  }
  // Each group's mean is kept about its first subject: (1, 2) and (2, 1).
  EXPECT_EQ(st.origin[GroupStatistics::at(1, 1)], 1.0);
  EXPECT_EQ(st.origin[GroupStatistics::at(1, 2)], 2.0);
  EXPECT_EQ(st.origin[GroupStatistics::at(2, 1)], 2.0);
  EXPECT_EQ(st.origin[GroupStatistics::at(2, 2)], 1.0);
  engines::hitrate::computeGroupStatistics(st);
  // The first predictor of group one is 1, 3 and 1, and 5/3 has no exact double, hence the
  // tolerant comparison; the other means are whole numbers and must come out exactly.
  EXPECT_DOUBLE_EQ(st.mean(1, 1), 5.0 / 3.0);
  EXPECT_EQ(st.mean(1, 2), 3.0);
  EXPECT_EQ(st.mean(2, 1), 2.0);
  EXPECT_EQ(st.mean(2, 2), 1.0);
  // Pooled sums of squares and products about the group means, over 7 - 2.
  EXPECT_DOUBLE_EQ(st.covariance(1, 1), 32.0 / 15.0);
  // Products about the means add up to 6 in group one and 2 in group two, giving 8 over 5.
  EXPECT_DOUBLE_EQ(st.covariance(1, 2), 8.0 / 5.0);
  EXPECT_DOUBLE_EQ(st.covariance(2, 2), 16.0 / 5.0);
  EXPECT_EQ(r.run.file("HITRANKR.LIS"), "\r\n SUBJECTS READ =     10\r\n");
}

TEST(ReadSubjects, ZeroRecordKeptOnlyWhenZeroIsAGroupCode) {
  Reading r("0 0\n0 1\n1 1\n2 0\n3 0\n0 0\n");
  ASSERT_FALSE(r.read(settingsFor(1, 0, 1, -1.0, "(2F2.0)")));
  EXPECT_EQ(r.statistics.groupSizes[0], 4);
  EXPECT_EQ(r.statistics.groupSizes[1], 2);
  // With 0 as the missing code, the group code 0 is itself taken as missing, so no record of group
  // one can survive and the run stops.
  Reading missingZero("0 0\n0 1\n1 1\n2 0\n3 0\n5 1\n");
  ASSERT_TRUE(missingZero.read(settingsFor(1, 0, 1, 0.0, "(2F2.0)")));  // only 5 1 and 1 1 are kept
  EXPECT_NE(missingZero.run.capture.output.find("At least one group is empty"), std::string::npos);
}

struct StopCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string data;
  std::int16_t one, two;
  const char* message;
  // Whether the reading got as far as writing its count to the listing before it stopped.
  bool subjectsReadWritten;
  bool failure;  // data the computation cannot serve: no stop message (every case ends with status 1)
};

class ReadingStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ReadingStops, MessageOnTheConsoleThenStop) {
  const StopCase& c = GetParam();
  Reading r(c.data);
  ASSERT_TRUE(r.read(settingsFor(1, c.one, c.two, -9.0, "(2F2.0)")));
  EXPECT_EQ(r.run.exitStatus, 1);  // a run that ends on its own error message has failed
  const std::string& out = r.run.capture.output;
  const std::string ending =
      std::string("\r\n\r\n") + c.message + (c.failure ? "\r\n" : "\r\nStop - Program terminated.\r\n\r\n");
  // A shorter output would make the unsigned subtraction below wrap round and substr throw,
  // instead of giving a readable failure.
  ASSERT_GE(out.size(), ending.size());
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending) << out;
  const std::string lis = r.run.file("HITRANKR.LIS");
  if (c.subjectsReadWritten) {
    EXPECT_EQ(lis.substr(0, 2), "\r\n");
    EXPECT_EQ(lis.find(" SUBJECTS READ = "), 2u);
  } else {
    EXPECT_EQ(lis, "");
  }
  EXPECT_EQ(lis.find("ERROR"), std::string::npos);  // messages stay on the console
}

std::string records(int n, const char* record) {
  std::string s;
  for (int k = 0; k < n; ++k) s += record;
  return s;
}

// With equal codes each record goes to group one, which leaves group two empty. The last case
// keeps 600 + 401 = 1001 subjects, one more than fit, and so stops before the count is written.
const StopCase stopCases[] = {
    {"EmptyFile", "", 1, 2, "***ERROR:  At least one group is empty - check data.", true, false},
    {"EqualCodes", "1 1\n2 1\n3 1\n", 1, 1, "***ERROR:  At least one group is empty - check data.", true, false},
    {"NoRecordOfGroupTwo", "1 1\n2 1\n3 3\n", 1, 2, "***ERROR:  At least one group is empty - check data.", true,
     false},
    {"SingleSubject", "1 1\n2 1\n3 2\n", 1, 2, "***ERROR:  Each group needs at least two subjects - check data.", true,
     true},
    {"TooManySubjects", records(600, "1 1\n") + records(401, "2 2\n") + "3 2\n", 1, 2,
     "***ERROR:  Too many subjects - at most 1000 can be kept.", false, true},
};

INSTANTIATE_TEST_SUITE_P(Data, ReadingStops, ::testing::ValuesIn(stopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The limit applies to kept subjects, not to records: the foreign record after the thousandth
// subject is read and dropped without stopping the run.
TEST(ReadSubjects, ExactlyAThousandSubjectsAreKept) {
  Reading r(records(600, "1 1\n") + records(400, "2 2\n") + "5 7\n");
  ASSERT_FALSE(r.read(settingsFor(1, 1, 2, -9.0, "(2F2.0)")));
  EXPECT_EQ(r.statistics.subjectCount, 1000);
  EXPECT_EQ(r.statistics.subjectsRead, 1001);
}

// The report of a field that is not a number goes to the error stream, unlike the reading's own
// messages, which appear in the console output.
TEST(ReadSubjects, FaultyFieldEndsTheRunWithTheReport) {
  Reading r("1 1\n2 x\n");
  ASSERT_TRUE(r.read(settingsFor(1, 1, 2, -9.0, "(2F2.0)")));
  EXPECT_EQ(r.run.exitStatus, 1);
  EXPECT_NE(r.run.capture.error.find("run-time error F610"), std::string::npos) << r.run.capture.error;
}

TEST(GroupStatisticsTest, HandCheckedTwoByTwo) {
  // Group one (1,2), (3,6); group two (2,1), (4,1): means (2,4) and (3,1);
  // within-group SSCP [[4,4],[4,8]] over N1 + N2 - 2 = 2.
  Reading r("1 2 1\n2 1 2\n3 6 1\n4 1 2\n");
  ASSERT_FALSE(r.read(settingsFor(2, 1, 2, -9.0, "(3F2.0)")));
  GroupStatistics& st = r.statistics;
  engines::hitrate::computeGroupStatistics(st);
  EXPECT_EQ(st.mean(1, 1), 2.0);
  EXPECT_EQ(st.mean(1, 2), 4.0);
  EXPECT_EQ(st.mean(2, 1), 3.0);
  EXPECT_EQ(st.mean(2, 2), 1.0);
  EXPECT_EQ(st.covariance(1, 1), 2.0);
  EXPECT_EQ(st.covariance(1, 2), 2.0);
  EXPECT_EQ(st.covariance(2, 1), 2.0);
  EXPECT_EQ(st.covariance(2, 2), 4.0);
  // Differences are group one minus group two, 2 - 3 and 4 - 1; the midpoints are the halfway
  // values (2 + 3) / 2 and (4 + 1) / 2.
  EXPECT_EQ(st.meanDifference[0], -1.0);
  EXPECT_EQ(st.meanDifference[1], 3.0);
  EXPECT_EQ(st.midpoint[0], 2.5);
  EXPECT_EQ(st.midpoint[1], 2.5);
}

// The statistics updated subject by subject agree with means and
// deviations computed in two passes over the stored subjects.
TEST(GroupStatisticsTest, AgreesWithTwoPassComputation) {
  std::mt19937 random(7);
  std::normal_distribution<double> normal(10.0, 3.0);
  const int p = 6;
  std::string data;
  for (int n = 0; n < 40; ++n) {
    // to_string rounds to six decimals, so the two-pass figures below are formed from the values
    // read back, not from the numbers drawn.
    for (int i = 0; i < p; ++i) data += std::to_string(normal(random)) + ",";
    data += n % 3 == 0 ? "2\n" : "1\n";
  }
  Reading r(data);
  ASSERT_FALSE(r.read(settingsFor(p, 1, 2, -999.0, "(7F20.0)")));
  GroupStatistics& st = r.statistics;
  engines::hitrate::computeGroupStatistics(st);
  const int count = st.subjectCount;
  double mean[2][p] = {};
  for (int n = 1; n <= count; ++n)
    for (int i = 1; i <= p; ++i) mean[r.subjects.group[n - 1] - 1][i - 1] += r.subjects.value(n, i);
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < p; ++i) mean[g][i] /= st.groupSizes[g];
  for (int i = 1; i <= p; ++i) {
    for (int g = 1; g <= 2; ++g) EXPECT_NEAR(st.mean(g, i), mean[g - 1][i - 1], 1e-12);
    EXPECT_NEAR(st.meanDifference[i - 1], mean[0][i - 1] - mean[1][i - 1], 1e-12);
    EXPECT_NEAR(st.midpoint[i - 1], (mean[0][i - 1] + mean[1][i - 1]) / 2, 1e-12);
    for (int j = 1; j <= p; ++j) {
      // Each subject deviates from the mean of its own group, and the two groups are pooled over
      // count - 2, one degree of freedom lost for each mean.
      double sum = 0;
      for (int n = 1; n <= count; ++n) {
        const int g = r.subjects.group[n - 1] - 1;
        sum += (r.subjects.value(n, i) - mean[g][i - 1]) * (r.subjects.value(n, j) - mean[g][j - 1]);
      }
      EXPECT_NEAR(st.covariance(i, j), sum / (count - 2), 1e-9) << i << "," << j;
      // Symmetry is required exactly, not within a tolerance.
      EXPECT_EQ(st.covariance(i, j), st.covariance(j, i));
    }
  }
}

TEST(StatisticsPrinting, IndexedValuesFourToARecord) {
  InProcess run("");
  ASSERT_FALSE(run.run([] {
    fmtio::openUnit(7, "HITRANKR.LIS");
    // The last value needs eleven characters with four decimals, 123456.7000, and the field has
    // ten, so it prints as asterisks.
    const double values[] = {1.5, -0.25, 10.0, 0.0001, 123456.7};
    writeIndexedValues(values, 5);
    fmtio::closeUnit(7);
  }));
  const std::string first = "     1)     1.5000     2)     -.2500     3)    10.0000     4)      .0001";
  const std::string second = "     5) **********";
  EXPECT_EQ(run.file("HITRANKR.LIS"), first + "\r\n" + second + "\r\n");
  run.finish();
  // The console drops the first character of each record, which the listing file keeps.
  EXPECT_EQ(run.capture.output, first.substr(1) + "\r\n" + second.substr(1) + "\r\n");
}

TEST(StatisticsPrinting, MatrixInBlocksOfSeven) {
  InProcess run("");
  ASSERT_FALSE(run.run([] {
    fmtio::openUnit(7, "HITRANKR.LIS");
    // Stored by columns with 15 rows to a column, though just 2 by 8 are printed. Each value
    // spells its place, 2.3 being row 2 and column 3, so a mixed-up stride or index shows at once.
    double m[15 * 15] = {};
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 8; ++c) m[(r - 1) + 15 * (c - 1)] = r + c / 10.0;
    writeMatrixBlocks(m, 15, 2, 8);
    fmtio::closeUnit(7);
  }));
  EXPECT_EQ(run.file("HITRANKR.LIS"),
            "               1         2         3         4         5         6         7\r\n"
            "     1    1.1000    1.2000    1.3000    1.4000    1.5000    1.6000    1.7000\r\n"
            "     2    2.1000    2.2000    2.3000    2.4000    2.5000    2.6000    2.7000\r\n"
            "               8\r\n"
            "     1    1.8000\r\n"
            "     2    2.8000\r\n");
}

}  // namespace
}  // namespace hitrankr
